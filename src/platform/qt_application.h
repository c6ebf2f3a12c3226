#pragma once
// The Qt application object of a process that draws without windows (the document-job child,
// tools, tests).

namespace tessvane {

// Creates the process's Qt application object when there is none, on the offscreen platform
// when no display exists (see display.h). The object lives as long as the process.
void ensure_qt_application();

} // namespace tessvane
