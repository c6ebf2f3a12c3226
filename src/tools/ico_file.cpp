#include "tools/ico_file.h"

#include <QBuffer>
#include <cstdint>
#include <stdexcept>

namespace tessvane::tools {
namespace {

constexpr int ICONDIR_SIZE = 6;
constexpr int ICONDIRENTRY_SIZE = 16;
constexpr int BITMAPINFOHEADER_SIZE = 40;
constexpr int LARGEST = 256;

void put_u8(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
}
void put_u16(QByteArray& out, std::uint32_t value) {
    put_u8(out, static_cast<int>(value));
    put_u8(out, static_cast<int>(value >> 8));
}
void put_u32(QByteArray& out, std::uint32_t value) {
    put_u16(out, value & 0xffff);
    put_u16(out, value >> 16);
}

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("PNG encoding failed");
    }
    return bytes;
}

// A 32-bit BGRA bitmap, rows bottom-up, followed by the 1-bit AND mask (set = transparent).
// The header's height counts both halves, as the ICO format demands.
QByteArray bitmap_bytes(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    const int mask_stride = ((size + 31) / 32) * 4;
    QByteArray out;
    put_u32(out, BITMAPINFOHEADER_SIZE);
    put_u32(out, static_cast<std::uint32_t>(size));
    put_u32(out, static_cast<std::uint32_t>(2 * size));
    put_u16(out, 1);  // planes
    put_u16(out, 32); // bits per pixel
    put_u32(out, 0);  // BI_RGB
    put_u32(out, static_cast<std::uint32_t>(size * size * 4 + mask_stride * size));
    for (int i = 0; i < 4; ++i) {
        put_u32(out, 0); // resolution and palette fields, unused
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            put_u8(out, qBlue(row[x]));
            put_u8(out, qGreen(row[x]));
            put_u8(out, qRed(row[x]));
            put_u8(out, qAlpha(row[x]));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray mask(mask_stride, '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(row[x]) == 0) {
                mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(mask);
    }
    return out;
}

} // namespace

QByteArray ico_file(const std::vector<QImage>& images) {
    if (images.empty()) {
        throw std::invalid_argument("an icon file needs at least one image");
    }
    std::vector<QByteArray> payloads;
    for (const QImage& image : images) {
        if (image.width() != image.height() || image.width() < 1 || image.width() > LARGEST) {
            throw std::invalid_argument("icon images must be square, 1 to 256 pixels");
        }
        payloads.push_back(image.width() == LARGEST ? png_bytes(image) : bitmap_bytes(image));
    }
    QByteArray out;
    put_u16(out, 0); // reserved
    put_u16(out, 1); // type: icon
    put_u16(out, static_cast<std::uint32_t>(images.size()));
    auto offset = static_cast<std::uint32_t>(ICONDIR_SIZE + ICONDIRENTRY_SIZE * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        put_u8(out, size == LARGEST ? 0 : size); // 0 stands for 256
        put_u8(out, size == LARGEST ? 0 : size);
        put_u8(out, 0);  // no palette
        put_u8(out, 0);  // reserved
        put_u16(out, 1); // colour planes
        put_u16(out, 32);
        put_u32(out, static_cast<std::uint32_t>(payloads[i].size()));
        put_u32(out, offset);
        offset += static_cast<std::uint32_t>(payloads[i].size());
    }
    for (const QByteArray& payload : payloads) {
        out.append(payload);
    }
    return out;
}

} // namespace tessvane::tools
