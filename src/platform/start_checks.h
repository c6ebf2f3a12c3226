#pragma once
// What the window program checks before its application object exists.

#include <string>

namespace tessvane {

// The runtime component that the window cannot start without and that cannot be loaded: the Qt
// platform plugin chosen for this session (QT_QPA_PLATFORM, else the system's default), or a
// library that plugin needs. The dynamic loader reports missing libraries of the program itself
// before it runs; the platform plugin is loaded only later, by the application object, which
// ends the process without a word of the user's language. Empty when everything loads.
std::string missing_window_component();

// Reports that the program cannot start: on Windows a message box without owner with the
// error icon and the title "无法启动"; elsewhere `text` and a line break on standard error.
void report_start_failure(const std::string& text);

// Sets the process's explicit application user model id (Windows; failures are ignored).
// Does nothing elsewhere.
void set_taskbar_identity(const std::string& identity);

} // namespace tessvane
