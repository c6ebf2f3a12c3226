#ifdef _WIN32
#include "platform/start_checks.h"
#include "platform/win/win_error.h"

#include <windows.h>

#include <shobjidl.h>

namespace tessvane {

void report_start_failure(const std::string& text) {
    const std::wstring message = utf8_to_wide(text);
    ::MessageBoxW(nullptr, message.c_str(), L"无法启动", MB_OK | MB_ICONERROR);
}

void set_taskbar_identity(const std::string& identity) {
    (void)::SetCurrentProcessExplicitAppUserModelID(utf8_to_wide(identity).c_str());
}

} // namespace tessvane
#endif
