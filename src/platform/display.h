#pragma once
// Windowing-system choices of the process.

namespace tessvane {

// On systems other than Windows and macOS: when no display is configured (DISPLAY unset or
// empty) and QT_QPA_PLATFORM has no value, sets QT_QPA_PLATFORM to "offscreen" so that Qt
// works headless. Must run before the Qt application object is created.
void prefer_offscreen_without_display();

// Whether a window can be shown: always on Windows and macOS; elsewhere when QT_QPA_PLATFORM
// names a platform, or DISPLAY or WAYLAND_DISPLAY is set.
bool display_available();

} // namespace tessvane
