/*
 * Two thin wrappers over Win32 calls that convert their UTF-8 text to UTF-16 first; neither
 * reports a failure of the Windows call to its caller.
 */
#ifdef _WIN32
#include "base/plain_text.h"
#include "platform/start_checks.h"
#include "platform/win/win_error.h"

#include <windows.h>

#include <shobjidl.h>

namespace tessvane {

// Blocks until the user dismisses the box.
void report_start_failure(const std::string& text) {
    const std::wstring message = utf8_to_wide(text);
    const std::wstring title = utf8_to_wide(plain_text(QT_TRANSLATE_NOOP("Texts", "无法启动")));
    ::MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

void set_taskbar_identity(const std::string& identity) {
    (void)::SetCurrentProcessExplicitAppUserModelID(utf8_to_wide(identity).c_str());
}

} // namespace tessvane
#endif
