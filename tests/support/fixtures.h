#pragma once
// Test documents made at test time, and an independent reference of the long image.

#include "model/options.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::test {

// Text: lines of text. Vector: filled and stroked ellipses, rectangles and a table grid.
// Diagonals: long straight strokes across the page. Photo: a noisy raster image.
enum class PageContent { Text, Vector, Diagonals, Photo, Blank };

struct PageSpec {
    double width_pt = 595;
    double height_pt = 842;
    PageContent content = PageContent::Text;
};

// Writes a PDF with QPdfWriter, one page per PageSpec. Text pages carry their page number.
void make_pdf(const std::filesystem::path& path, const std::vector<PageSpec>& pages);

// Saves a copy of `source` encrypted (AES-256) with a user and an owner password.
void encrypt_pdf(const std::filesystem::path& source, const std::filesystem::path& target,
                 const std::string& user_password, const std::string& owner_password);

// Packed RGB pixels, rows top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* row(int y) const { return rgb.data() + std::size_t(y) * width * 3; }
};

// The long image built from whole-page renders by MuPDF (no strips), stacked with padding,
// gaps, background and centring as the options ask.
Pixels reference_long_image(const std::filesystem::path& pdf, const Options& options);

// Decodes a PNG, JPEG or WebP file with Qt's image readers (or libwebp) into RGB.
Pixels decode_image(const std::filesystem::path& path);

// Stacks images top to bottom (they must share one width).
Pixels stack(const std::vector<Pixels>& parts);

// Mean absolute difference per channel value over the whole image (same sizes required).
double mean_difference(const Pixels& a, const Pixels& b);

} // namespace tessvane::test
