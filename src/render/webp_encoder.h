#pragma once
// Lossy WebP encoding of an RGB image into a file.

#include "render/rgb_image.h"

#include <filesystem>

namespace tessvane {

// Writes `image` to `path` (created or truncated) as lossy WebP with quality `quality` and
// encoder method 4, without metadata. Sides above 16383 pixels are refused. Throws Error naming
// the encoder's error code, or SystemError when the file cannot be written. Nothing is written
// when encoding fails.
void encode_webp(const RgbView& image, const std::filesystem::path& path, int quality);

// True when a WebP encoder is linked in and can be configured.
bool webp_available();

} // namespace tessvane
