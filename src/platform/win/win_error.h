#pragma once
// Windows error codes turned into SystemError, and the UTF-8/UTF-16 conversions the Windows
// sources share. Only the files under platform/win include this header.

#include <string>
#include <string_view>

namespace tessvane {

// The system's own description of a GetLastError() code, in UTF-8, without the trailing line
// break; "Windows error <code>" when the system has none.
std::string windows_error_message(unsigned long code);

// Throws SystemError "<what>: <description>" that keeps `code`. Read GetLastError() right after
// the failing call and pass it here, before anything else can overwrite it.
[[noreturn]] void throw_windows_error_code(const std::string& what, unsigned long code);

// Same, for the calling thread's GetLastError() value at the moment of the call.
[[noreturn]] void throw_last_windows_error(const std::string& what);

std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

} // namespace tessvane
