#ifdef _WIN32
#include "platform/files.h"

#include "platform/utf8_path.h"
#include "platform/win/win_error.h"
#include "platform/win/win_handle.h"
#include "platform/win/win_includes.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <limits>

namespace tessvane {

namespace {

std::string what(const char* op, const std::filesystem::path& path) {
    return std::string(op) + " " + path_utf8(path);
}

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool is_exists(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// FILETIME counts 100 ns steps since 1601-01-01; the identity keeps ns since 1970-01-01, clamped
// to what fits in 64 bits (about 1678 to 2262).
std::int64_t filetime_to_unix_ns(const FILETIME& time) {
    constexpr std::int64_t ticks_1601_to_1970 = 116444736000000000LL;
    constexpr std::int64_t max_ticks = std::numeric_limits<std::int64_t>::max() / 100;
    constexpr std::int64_t min_ticks = std::numeric_limits<std::int64_t>::min() / 100;
    const std::uint64_t raw =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    if (raw > static_cast<std::uint64_t>(max_ticks + ticks_1601_to_1970)) {
        return max_ticks * 100;
    }
    const std::int64_t ticks = static_cast<std::int64_t>(raw) - ticks_1601_to_1970;
    return (ticks < min_ticks ? min_ticks : ticks) * 100;
}

} // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT describes a symbolic link or junction itself, like lstat;
    // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders too.
    WinHandle file(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        if (is_missing(error)) {
            return std::nullopt;
        }
        throw_windows_error_code(what("CreateFileW", path), error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        throw_last_windows_error(what("GetFileInformationByHandle", path));
    }
    FileIdentity id;
    id.device = std::to_string(static_cast<unsigned long long>(info.dwVolumeSerialNumber));
    id.inode = std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                              info.nFileIndexLow);
    id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                        info.nFileSizeLow);
    id.modified_ns = filetime_to_unix_ns(info.ftLastWriteTime);
    return id;
}

bool path_occupied(const std::filesystem::path& path) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const DWORD error = ::GetLastError();
    if (is_missing(error)) {
        return false;
    }
    if (error == ERROR_SHARING_VIOLATION) {
        return true; // something holds the name open without sharing it (a page file, say)
    }
    if (error == ERROR_ACCESS_DENIED) {
        // A file waiting for deletion still takes its name but refuses to be looked at; the
        // folder listing still shows it.
        WIN32_FIND_DATAW found{};
        HANDLE search = ::FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            return true;
        }
        const DWORD find_error = ::GetLastError();
        if (is_missing(find_error)) {
            return false;
        }
    }
    throw_windows_error_code(what("GetFileAttributesW", path), error);
}

std::int64_t free_space(const std::filesystem::path& path) {
    // GetDiskFreeSpaceExW wants a folder, and a UNC folder with its trailing backslash.
    std::wstring folder = path.native();
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        throw_last_windows_error(what("GetDiskFreeSpaceExW", path));
    }
    constexpr auto max = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(available.QuadPart > max ? max : available.QuadPart);
}

LinkResult hard_link(const std::filesystem::path& existing, const std::filesystem::path& target) {
    if (::CreateHardLinkW(target.c_str(), existing.c_str(), nullptr)) {
        return LinkResult::Done;
    }
    const DWORD error = ::GetLastError();
    if (is_exists(error)) {
        return LinkResult::TargetExists;
    }
    throw_windows_error_code(what("CreateHardLinkW", target), error);
}

LinkResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when anything already has the name.
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) {
        return LinkResult::Done;
    }
    const DWORD error = ::GetLastError();
    if (is_exists(error)) {
        return LinkResult::TargetExists;
    }
    throw_windows_error_code(what("MoveFileExW", to), error);
}

Placement place_no_replace(const std::filesystem::path& temporary,
                           const std::filesystem::path& target, const ClaimNote&) {
    // A rename that never replaces is atomic here, on every volume, so no second name is left
    // behind and no name needs claiming. NTFS keeps the file index; FAT and exFAT do not have
    // one that lasts.
    return {rename_no_replace(temporary, target), false};
}

void drop_temporary_name(const std::filesystem::path&) {
    // place_no_replace already moved the file away from its temporary name.
}

void rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw_last_windows_error(what("MoveFileExW", from));
    }
}

void remove_file(const std::filesystem::path& path) {
    if (::DeleteFileW(path.c_str())) {
        return;
    }
    DWORD error = ::GetLastError();
    if (is_missing(error)) {
        return;
    }
    // unlink removes read-only files; DeleteFileW refuses them until the attribute is cleared.
    if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
            if (::DeleteFileW(path.c_str())) {
                return;
            }
            error = ::GetLastError();
            ::SetFileAttributesW(path.c_str(), attributes);
            if (is_missing(error)) {
                return;
            }
        }
    }
    throw_windows_error_code(what("DeleteFileW", path), error);
}

std::FILE* open_append(const std::filesystem::path& path) {
    return ::_wfopen(path.c_str(), L"ab");
}

void sync_file(const std::filesystem::path& path) {
    // FlushFileBuffers needs a handle with write access; the file is not changed.
    WinHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        throw_last_windows_error(what("CreateFileW", path));
    }
    if (!::FlushFileBuffers(file.get())) {
        throw_last_windows_error(what("FlushFileBuffers", path));
    }
}

void sync_folder(const std::filesystem::path&) {
    // NTFS journals its names; FAT volumes are written through on removable drives.
}

int flush_to_disk(std::FILE* file) noexcept {
    if (std::fflush(file) != 0) {
        return errno != 0 ? errno : EIO;
    }
    return ::_commit(::_fileno(file)) == 0 ? 0 : errno;
}

std::FILE* create_exclusive(const std::filesystem::path& path) {
    // CREATE_NEW rather than fopen's "x" mode, which the older msvcrt.dll runtime does not know.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (is_exists(error) || ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            errno = EEXIST;
        } else if (is_missing(error)) {
            errno = ENOENT;
        } else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            errno = EACCES;
        } else if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
            errno = ENOSPC;
        } else if (error == ERROR_FILENAME_EXCED_RANGE) {
            errno = ENAMETOOLONG;
        } else if (error == ERROR_INVALID_NAME) {
            errno = EINVAL;
        } else {
            errno = EIO;
        }
        return nullptr;
    }
    // From here the C runtime owns the handle: _close/fclose close it.
    const int fd =
        ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
        const int code = errno;
        ::CloseHandle(handle);
        errno = code;
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) {
        const int code = errno;
        ::_close(fd);
        errno = code;
    }
    return file;
}

} // namespace tessvane
#endif
