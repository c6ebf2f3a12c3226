/*
 * Reads environment variables to tell whether Qt has a platform to draw on, and off macOS selects
 * Qt's offscreen platform when DISPLAY is unset or empty and QT_QPA_PLATFORM is unset.
 */
#ifndef _WIN32
#include "platform/display.h"

#include <cstdlib>
#include <initializer_list>

namespace tessvane {

void prefer_offscreen_without_display() {
#ifndef __APPLE__
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
#endif
}

bool display_available() {
#ifdef __APPLE__
    return true;
#else
    // After the offscreen fallback is set, this loop also answers true, because QT_QPA_PLATFORM is
    // then non-empty.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
#endif
}

} // namespace tessvane
#endif
