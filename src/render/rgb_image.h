#pragma once
// Packed 8-bit RGB images: an owning buffer and a non-owning view of rows.

#include "model/options.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessvane {

// Rows of packed RGB pixels in memory owned by someone else. Row y starts at
// data + y * stride; each row holds width * 3 bytes.
struct RgbView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;

    const std::uint8_t* row(int y) const { return data + static_cast<std::size_t>(y) * stride; }
    // Rows [first, first + count) at full width; no copy.
    RgbView rows(int first, int count) const { return RgbView{row(first), width, count, stride}; }
    // The rectangle [x, x + w) x [y, y + h); no copy.
    RgbView crop(int x, int y, int w, int h) const {
        return RgbView{data + static_cast<std::size_t>(y) * stride +
                           static_cast<std::size_t>(x) * 3,
                       w, h, stride};
    }
};

// An owning RGB image with a tight stride. Reusing one image across strips avoids page faults
// of fresh allocations: `reset` keeps the capacity.
class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height, Rgb fill) { reset(width, height, fill); }

    // Resizes to width x height and fills with `fill`. Throws Error when the size overflows.
    void reset(int width, int height, Rgb fill);
    void fill(Rgb colour);
    // Copies `source` with its top-left corner at (x, y); the source must fit.
    void paste(const RgbView& source, int x, int y);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * 3; }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    RgbView view() const { return RgbView{pixels_.data(), width_, height_, stride()}; }
    // Releases the memory.
    void release();

private:
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace tessvane
