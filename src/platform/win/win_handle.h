#pragma once
// An owned Windows kernel handle, closed when the owner goes. Only the files under platform/win
// include this header.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace tessvane {

class WinHandle {
public:
    explicit WinHandle(HANDLE handle = nullptr) noexcept : handle_(handle) {}
    WinHandle(const WinHandle&) = delete;
    WinHandle& operator=(const WinHandle&) = delete;
    ~WinHandle() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
    }
    // Both "no handle" values count: CreateFileW fails with INVALID_HANDLE_VALUE, most other
    // calls with NULL.
    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

} // namespace tessvane
