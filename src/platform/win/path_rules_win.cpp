/*
 * Answers path questions by Windows rules: name length in UTF-16 units, a case-folded form,
 * environment variables, the home folder and the real location behind links. Text is converted
 * between UTF-8 and wide strings around the system calls. The functions share no state;
 * home_folder builds on environment_variable, and resolve_links on final_path.
 */
#ifdef _WIN32
#include "platform/path_rules.h"
#include "platform/win/win_error.h"
#include "platform/win/win_handle.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace tessvane {

namespace {

// The final path of an open file or folder in DOS form, without the \\?\ prefix the call adds.
std::optional<std::wstring> final_path(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::nullopt;
        }
        // On success the length leaves out the terminator, so it is below the buffer size;
        // otherwise it is the size to grow to.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.assign(length + 1, L'\0');
    }
    constexpr std::wstring_view unc_prefix = L"\\\\?\\UNC\\";
    constexpr std::wstring_view long_prefix = L"\\\\?\\";
    // The UNC prefix goes first because the shorter one matches it too: \\?\UNC\srv\share becomes
    // \\srv\share, while \\?\C:\a becomes C:\a.
    if (buffer.rfind(unc_prefix, 0) == 0) {
        return L"\\\\" + buffer.substr(unc_prefix.size());
    }
    if (buffer.rfind(long_prefix, 0) == 0) {
        return buffer.substr(long_prefix.size());
    }
    return buffer;
}

} // namespace

std::size_t name_units(std::u32string_view name) noexcept {
    std::size_t units = 0;
    for (const char32_t c : name) {
        units += c < 0x10000 ? 1 : 2; // a surrogate pair above the basic plane
    }
    return units;
}

// Lowercases by invariant rules, so the user's locale has no effect, and turns slashes round:
// "C:/Data" gives "c:\data". If the mapping fails, the case stays as it was but the slashes are
// still changed.
std::string fold_path_case(std::string_view path) {
    std::wstring wide = utf8_to_wide(path);
    if (!wide.empty()) {
        const int size =
            ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
        if (size > 0) {
            std::wstring lower(static_cast<std::size_t>(size), L'\0');
            if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(),
                                static_cast<int>(wide.size()), lower.data(), size, nullptr, nullptr,
                                0) > 0) {
                wide = std::move(lower);
            }
        }
    }
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return wide_to_utf8(wide);
}

std::optional<std::string> environment_variable(const std::string& name) {
    if (name.empty() || name.find('=') != std::string::npos) {
        return std::nullopt;
    }
    const std::wstring wide_name = utf8_to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        // Zero can mean unset or empty, and only the last error tells them apart; it is cleared
        // before the call so that an old value cannot mislead.
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return wide_to_utf8(value);
        }
        // Here the length counts the terminator: a value of 300 characters first returns 301, and
        // the second pass returns 300, which fits.
        value.assign(length, L'\0');
    }
}

bool uses_percent_variables() noexcept {
    return true;
}

std::optional<std::string> home_folder() {
    if (auto profile = environment_variable("USERPROFILE")) {
        return profile;
    }
    auto drive = environment_variable("HOMEDRIVE");
    auto path = environment_variable("HOMEPATH");
    // HOMEPATH is enough without HOMEDRIVE, but not the other way round.
    if (path) {
        return drive.value_or(std::string()) + *path;
    }
    return std::nullopt;
}

std::filesystem::path resolve_links(const std::filesystem::path& path) {
    // Open the longest existing leading part (following symbolic links and junctions) and ask
    // for its final name; the missing components are put back behind it.
    std::filesystem::path head = path;
    std::vector<std::filesystem::path> missing;
    for (;;) {
        // Asking for no access rights is enough to query the name, and FILE_FLAG_BACKUP_SEMANTICS
        // is needed to open folders. Any failed open, not just a missing name, moves the search up
        // one level.
        WinHandle file(::CreateFileW(head.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (file.valid()) {
            const std::optional<std::wstring> final_name = final_path(file.get());
            if (!final_name) {
                return path;
            }
            std::filesystem::path resolved(*final_name);
            // Components were collected from the end, so they go back in reverse. If C:\link leads
            // to D:\real and C:\link\a\b does not exist, missing holds b, a and the result is
            // D:\real\a\b.
            for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
                resolved /= *it;
            }
            return resolved.lexically_normal();
        }
        if (!head.has_relative_path()) {
            return path;
        }
        missing.push_back(head.filename());
        head = head.parent_path();
    }
}

} // namespace tessvane
#endif
