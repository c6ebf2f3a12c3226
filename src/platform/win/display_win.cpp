#ifdef _WIN32
#include "platform/display.h"

namespace tessvane {

// Windows always has a desktop to draw on.
void prefer_offscreen_without_display() {}

bool display_available() {
    return true;
}

} // namespace tessvane
#endif
