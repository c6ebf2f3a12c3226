#pragma once
// QR codes as pictures, through libqrencode.

#include "render/rgb_image.h"

#include <string>

namespace tessvane::tools {

// The QR code of `text` (8-bit mode, error correction level M, the smallest version that
// holds it) as a `size` x `size` picture: black modules of a whole number of pixels each, on
// white with a quiet zone of at least four modules on every side. Throws std::runtime_error
// when the text does not fit a QR code or `size` is too small for its modules.
RgbImage qr_image(const std::string& text, int size);

} // namespace tessvane::tools
