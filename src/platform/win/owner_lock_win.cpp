/*
 * Marks a folder as in use through a file held open with no sharing, so a second open fails while
 * the first handle lives. The constructor creates or opens the file and the destructor closes it;
 * the other two functions try the same open to learn whether an owner remains.
 */
#ifdef _WIN32
#include "platform/owner_lock.h"

#include "platform/win/win_error.h"

#include <windows.h>

namespace tessvane {

// The owner keeps the file open without sharing it; whoever can open it proves the owner gone.
OwnerLock::OwnerLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / file_name;
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        throw_windows_error_code(wide_to_utf8(file.native()), ::GetLastError());
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

OwnerLock::~OwnerLock() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

std::unique_ptr<OwnerLock> OwnerLock::take_abandoned(const std::filesystem::path& folder) noexcept {
    // OPEN_EXISTING keeps a folder without a lock file from counting as abandoned. On success the
    // handle is kept, which makes the caller the new owner.
    HANDLE h = ::CreateFileW((folder / file_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::unique_ptr<OwnerLock>(new OwnerLock(reinterpret_cast<std::intptr_t>(h)));
}

bool OwnerLock::owner_gone(const std::filesystem::path& folder) noexcept {
    HANDLE h = ::CreateFileW((folder / file_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(h);
    return true;
}

} // namespace tessvane
#endif
