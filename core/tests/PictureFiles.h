#pragma once
// Small pictures of each file type, made in memory for the imaging tests (and the demo): BMP,
// JPEG and PNG through Qt's writers, GIF through a tiny encoder here (Qt reads GIF but does not
// write it), ICO with several sizes by joining single-image icons.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace picture_files {

inline QByteArray Encode(const QImage& image, const char* format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A GIF89a of the picture's colours (up to 256 distinct, else a 3-3-2 palette); pixels of the
// colour `transparent` become the transparent index. LZW codes stay 9 bits wide: a clear code
// every 200 pixels keeps the table from growing.
inline QByteArray GifBytes(const QImage& source, std::optional<QRgb> transparent = std::nullopt)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> index;
    std::vector<QRgb> palette;
    bool quantise = false;
    for (int y = 0; y < image.height() && !quantise; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            if (index.count(c))
                continue;
            if (palette.size() == 256) {
                quantise = true;
                break;
            }
            index[c] = static_cast<int>(palette.size());
            palette.push_back(c);
        }
    auto indexOf = [&](QRgb c) {
        c |= 0xFF000000u;
        return quantise ? (qRed(c) >> 5) << 5 | (qGreen(c) >> 5) << 2 | (qBlue(c) >> 6) : index.at(c);
    };
    if (quantise) {
        palette.clear();
        for (int i = 0; i < 256; ++i)
            palette.push_back(qRgb((i >> 5) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
    }
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    auto le16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    le16(image.width());
    le16(image.height());
    out.append(char(0xF7)).append(char(0)).append(char(0));
    for (QRgb c : palette)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    if (transparent) {
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(indexOf(*transparent)));
        out.append(char(0));
    }
    out.append(char(0x2C));
    le16(0);
    le16(0);
    le16(image.width());
    le16(image.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    QByteArray data;
    uint32_t bits = 0;
    int nbits = 0;
    auto code = [&](int c) {
        bits |= uint32_t(c) << nbits;
        nbits += 9;
        while (nbits >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            nbits -= 8;
        }
    };
    int run = 0;
    code(256);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (run == 200) {
                code(256);
                run = 0;
            }
            code(indexOf(image.pixel(x, y)));
            ++run;
        }
    code(257);
    if (nbits > 0)
        data.append(char(bits & 0xFF));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        out.append(char(n)).append(data.mid(i, n));
    }
    out.append(char(0)).append(char(0x3B));
    return out;
}

// One icon file holding every image (each written by Qt as a single-image icon first).
inline QByteArray IcoBytes(const std::vector<QImage>& images)
{
    std::vector<QByteArray> singles;
    for (const QImage& i : images)
        singles.push_back(Encode(i.convertToFormat(QImage::Format_ARGB32), "ico"));
    QByteArray out;
    auto le16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    le16(0);
    le16(1);
    le16(static_cast<int>(singles.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(singles.size());
    QByteArray payload;
    for (const QByteArray& s : singles) {
        QByteArray entry = s.mid(6, 16);
        const uint32_t size = qFromLittleEndian<uint32_t>(entry.constData() + 8);
        const uint32_t at = qFromLittleEndian<uint32_t>(entry.constData() + 12);
        qToLittleEndian<uint32_t>(offset, entry.data() + 12);
        out.append(entry);
        payload.append(s.mid(at, size));
        offset += size;
    }
    return out + payload;
}

inline void WriteFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

} // namespace picture_files
