/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into SystemError. Both
 * throwing functions end in windows_error_message, which fetches the system's text as UTF-16 and
 * returns it through wide_to_utf8.
 */
#ifdef _WIN32
#include "platform/win/win_error.h"

#include "base/errors.h"
#include "platform/win/win_includes.h"

namespace tessvane {

std::wstring utf8_to_wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The first call only measures. Because the length is passed explicitly, the count includes no
    // terminating NUL: the two bytes of "é" give size 1.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string wide_to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    // A failed conversion yields empty text, which callers cannot tell from empty input.
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

std::string windows_error_message(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a LocalAlloc'ed pointer through the
    // buffer argument, which is therefore passed as a pointer to the pointer.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
    if (buffer != nullptr) {
        ::LocalFree(buffer);
    }
    // System messages usually end in CR LF, which would break the line when the text is joined
    // into a longer message.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "Windows error " + std::to_string(code);
    }
    return wide_to_utf8(text);
}

void throw_windows_error_code(const std::string& what, unsigned long code) {
    const std::string message = windows_error_message(code);
    throw SystemError(what.empty() ? message : what + ": " + message, static_cast<int>(code));
}

void throw_last_windows_error(const std::string& what) {
    // Read before anything else, since building the message makes further Windows calls that can
    // replace the thread's last error.
    const DWORD code = ::GetLastError();
    throw_windows_error_code(what, code);
}

} // namespace tessvane
#endif
