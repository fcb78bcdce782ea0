#include "core/classes/imaging/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstring>
#include <limits>

namespace pellix::imaging {
namespace {

// The format by the first bytes only.
const char* Sniff(QIODevice& device)
{
    const QByteArray head = device.peek(6);
    auto starts = [&](const char* magic, int n) { return head.size() >= n && std::memcmp(head.constData(), magic, static_cast<size_t>(n)) == 0; };
    if (starts("BM", 2))
        return "bmp";
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "gif";
    if (starts("\x00\x00\x01\x00", 4))
        return "ico";
    if (starts("\xFF\xD8\xFF", 3))
        return "jpeg";
    return nullptr;
}

} // namespace

QImage DecodePicture(QIODevice& device)
{
    const char* format = Sniff(device);
    if (!format)
        return {};
    QImageReader reader(&device, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    if (std::strcmp(format, "ico") == 0) {
        // The largest image, found by the sizes in the directory before anything is decoded.
        int best = -1;
        qint64 bestArea = -1;
        const int count = reader.imageCount();
        for (int i = 0; i < count; ++i) {
            if (!reader.jumpToImage(i))
                break;
            const QSize s = reader.size();
            if (s.isValid() && qint64(s.width()) * s.height() > bestArea) {
                bestArea = qint64(s.width()) * s.height();
                best = i;
            }
        }
        if (best < 0 || !reader.jumpToImage(best))
            return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

QImage DecodePicture(const BYTE* data, size_t size)
{
    if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return DecodePicture(buffer);
}

QImage ComposePicture(const QImage& picture, COLORREF background)
{
    if (picture.isNull())
        return {};
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    if (src.isNull() || out.isNull())
        return {};
    const uint32_t bg = background == 0xFFFFFFFFu ? 0 : qRgb(GetRValue(background), GetGValue(background), GetBValue(background));
    const int br = qRed(bg), bgG = qGreen(bg), bb = qBlue(bg);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            if (a == 255) {
                o[x] = p | 0xFF000000u;
                continue;
            }
            auto mix = [a](int c, int b) { return (c * a + b * (255 - a) + 127) / 255; };
            o[x] = qRgb(mix(qRed(p), br), mix(qGreen(p), bgG), mix(qBlue(p), bb));
        }
    }
    return out;
}

} // namespace pellix::imaging
