#include "tools/qr_image.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tessvane::tools {
namespace {

constexpr int QUIET_MODULES = 4;
const Rgb WHITE{255, 255, 255};

struct CodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

RgbImage qr_image(const std::string& text, int size) {
    const std::unique_ptr<QRcode, CodeDeleter> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M));
    if (!code) {
        throw std::runtime_error("no QR code for \"" + text + "\": " + std::strerror(errno));
    }
    const int modules = code->width;
    const int scale = size / (modules + 2 * QUIET_MODULES);
    if (scale < 1) {
        throw std::runtime_error("a QR code of " + std::to_string(modules) +
                                 " modules does not fit " + std::to_string(size) + " pixels");
    }
    // The pixels left over from whole-pixel modules widen the quiet zone.
    const int margin = (size - modules * scale) / 2;
    RgbImage image(size, size, WHITE);
    for (int my = 0; my < modules; ++my) {
        for (int mx = 0; mx < modules; ++mx) {
            if ((code->data[my * modules + mx] & 1) == 0) {
                continue;
            }
            for (int y = 0; y < scale; ++y) {
                std::uint8_t* row = image.data() + image.stride() * static_cast<std::size_t>(
                                                                        margin + my * scale + y);
                std::memset(row + static_cast<std::size_t>(margin + mx * scale) * 3, 0,
                            static_cast<std::size_t>(scale) * 3);
            }
        }
    }
    return image;
}

} // namespace tessvane::tools
