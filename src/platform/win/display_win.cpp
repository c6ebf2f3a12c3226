#ifdef _WIN32
#include "platform/display.h"

namespace tessvane {

// Windows always has a desktop to draw on.
void prefer_offscreen_without_display() {}

} // namespace tessvane
#endif
