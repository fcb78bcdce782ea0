/*
 * Decodes BMP, GIF, ICO and JPEG data from a Qt device or a byte buffer. The format is chosen from
 * the leading bytes alone; for icons the largest image is chosen from the directory. Reading then
 * goes through the bounded picture reader. The byte form wraps the data in a read-only buffer and
 * calls the device form. ComposePicture flattens any alpha onto a background colour, giving an
 * opaque RGB32 image.
 */
#include "core/classes/imaging/Picture.h"

#include "platform/ui/BoundedPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace pellix::imaging {
namespace {

// The format by the first bytes only.
const char* Sniff(QIODevice& device)
{
    // peek reads without consuming, so the reader later starts at the first byte.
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

// The index of an icon's largest image by the sizes in its directory (the first of equals), or
// -1. Only the entries the file really holds count: a header may claim 65,535 of them, and
// asking Qt for each entry past the end costs a failed seek and a warning apiece.
int LargestIcon(QIODevice& device)
{
    constexpr qint64 kHeader = 6, kEntry = 16;
    // Only the bytes from the current position onward count.
    const qint64 left = device.isSequential() ? device.bytesAvailable() : device.size() - device.pos();
    const QByteArray head = device.peek(kHeader);
    if (head.size() < kHeader || left < kHeader)
        return -1;
    // The entry count is little-endian in bytes 4 and 5 of the header.
    const qint64 claimed = static_cast<uint8_t>(head[4]) | static_cast<uint8_t>(head[5]) << 8;
    // Example: a claim of 65,535 with 38 bytes left gives (38 - 6) / 16 = 2 entries.
    const qint64 count = std::min(claimed, (left - kHeader) / kEntry);
    const QByteArray directory = device.peek(kHeader + count * kEntry);
    int best = -1;
    qint64 bestArea = -1;
    for (qint64 i = 0; i < count && kHeader + (i + 1) * kEntry <= directory.size(); ++i) {
        // Width and height are one byte each; 0 stands for 256.
        const char* entry = directory.constData() + kHeader + i * kEntry;
        const qint64 width = static_cast<uint8_t>(entry[0]) ? static_cast<uint8_t>(entry[0]) : 256;
        const qint64 height = static_cast<uint8_t>(entry[1]) ? static_cast<uint8_t>(entry[1]) : 256;
        // The strict comparison keeps the first of several equal areas.
        if (width * height > bestArea) {
            bestArea = width * height;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

QImage DecodePicture(QIODevice& device)
{
    const char* format = Sniff(device);
    if (!format)
        return {};
    QImageReader reader(&device, format);
    // The reader is held to the sniffed format, and no orientation transform is applied.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    if (std::strcmp(format, "ico") == 0) {
        const int best = LargestIcon(device);
        // An empty directory or a failed jump gives a null image.
        if (best < 0 || !reader.jumpToImage(best))
            return {};
    }
    return pellix::ui::ReadBoundedPicture(reader);
}

QImage DecodePicture(const BYTE* data, size_t size)
{
    // Null, empty, or larger than an int can count: no image.
    if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    // fromRawData does not copy, so the caller's bytes must stay valid until decoding returns.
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
    // 0xFFFFFFFF is taken as black; other values use their red, green and blue bytes.
    const uint32_t bg = background == 0xFFFFFFFFu ? 0 : qRgb(GetRValue(background), GetGValue(background), GetBValue(background));
    const int br = qRed(bg), bgG = qGreen(bg), bb = qBlue(bg);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            if (a == 255) {
                // Opaque pixels pass through, with the alpha byte forced to 0xFF.
                o[x] = p | 0xFF000000u;
                continue;
            }
            // Rounded alpha blend. Example: c = 200, b = 0 and a = 128 give (25600 + 127) / 255 =
            // 100.
            auto mix = [a](int c, int b) { return (c * a + b * (255 - a) + 127) / 255; };
            o[x] = qRgb(mix(qRed(p), br), mix(qGreen(p), bgG), mix(qBlue(p), bb));
        }
    }
    return out;
}

} // namespace pellix::imaging
