#include "render/rgb_image.h"

#include "base/errors.h"
#include "base/texts.h"

#include <cstring>
#include <limits>

namespace tessvane {

void RgbImage::reset(int width, int height, Rgb fill_colour) {
    if (width < 0 || height < 0) {
        throw Error(text(Texts::tr("图片尺寸无效。")));
    }
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max() / 2)) {
        throw Error(text(Texts::tr("图片尺寸过大。")));
    }
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(bytes));
    fill(fill_colour);
}

void RgbImage::fill(Rgb colour) {
    if (pixels_.empty()) {
        return;
    }
    std::uint8_t* p = pixels_.data();
    const std::size_t row_bytes = stride();
    for (int x = 0; x < width_; ++x) {
        p[3 * x] = colour.r;
        p[3 * x + 1] = colour.g;
        p[3 * x + 2] = colour.b;
    }
    for (int y = 1; y < height_; ++y) {
        std::memcpy(p + y * row_bytes, p, row_bytes);
    }
}

void RgbImage::paste(const RgbView& source, int x, int y) {
    const std::size_t bytes = static_cast<std::size_t>(source.width) * 3;
    for (int r = 0; r < source.height; ++r) {
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y + r) * stride() +
                        static_cast<std::size_t>(x) * 3,
                    source.row(r), bytes);
    }
}

void RgbImage::release() {
    std::vector<std::uint8_t>().swap(pixels_);
    width_ = height_ = 0;
}

} // namespace tessvane
