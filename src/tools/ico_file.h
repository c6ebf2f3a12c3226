#pragma once
// The Windows icon container (.ico) holding one icon at several sizes.

#include <QByteArray>
#include <QImage>
#include <vector>

namespace tessvane::tools {

// An ICO file of `images` in the given order: square images up to 256 pixels. Images below 256
// pixels are stored as 32-bit bitmaps with their alpha channel and an AND mask (read by every
// Windows version and icon reader); a 256-pixel image is stored as PNG, as Windows expects.
// Throws std::invalid_argument for an empty list or an image that is not square or too large.
QByteArray ico_file(const std::vector<QImage>& images);

} // namespace tessvane::tools
