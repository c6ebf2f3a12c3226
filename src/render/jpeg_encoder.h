#pragma once
// Baseline JPEG encoding of an RGB image into a file.

#include "render/rgb_image.h"

#include <filesystem>

namespace tessvane {

// Writes `image` to `path` (created or truncated) as a baseline JPEG: quality `quality`, no
// chroma subsampling (4:4:4), standard Huffman tables, JFIF density `dpi` x `dpi` dots per inch.
// Sides above 65500 pixels are refused by the library. Throws Error with the library's message,
// or SystemError when the file cannot be written; a failed file is left incomplete.
void encode_jpeg(const RgbView& image, const std::filesystem::path& path, int quality, int dpi);

} // namespace tessvane
