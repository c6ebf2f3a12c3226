#ifndef _WIN32
#include "platform/display.h"

#include <cstdlib>

namespace tessvane {

void prefer_offscreen_without_display() {
#ifndef __APPLE__
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
#endif
}

} // namespace tessvane
#endif
