#ifdef _WIN32
#include "platform/links.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

namespace tessvane {

bool is_link_or_junction(const std::filesystem::directory_entry& entry) {
    if (entry.is_symlink()) {
        return true;
    }
    // Junctions are folders; anything else needs no further call.
    if (!entry.is_directory()) {
        return false;
    }
    const std::wstring path = entry.path().wstring();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const std::error_code code(static_cast<int>(::GetLastError()), std::system_category());
        throw std::filesystem::filesystem_error("GetFileAttributesW", entry.path(), code);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return false;
    }
    // The reparse tag of a listed name is reported in dwReserved0 of its find data.
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        const std::error_code code(static_cast<int>(::GetLastError()), std::system_category());
        throw std::filesystem::filesystem_error("FindFirstFileW", entry.path(), code);
    }
    ::FindClose(find);
    return data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT ||
           data.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
}

} // namespace tessvane
#endif
