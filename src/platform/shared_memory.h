#pragma once
// An anonymous shared memory region that a child process inherits.

#include "platform/process.h"

#include <cstddef>

namespace tessvane {

class SharedMemory {
public:
    // A new zero-filled region. Its handle closes on exec; list handle() in
    // ProcessOptions::inherit to hand it over. Throws SystemError.
    static SharedMemory create(std::size_t size);
    // Maps a region handed over by the parent; takes ownership of the handle.
    static SharedMemory attach(NativeHandle handle, std::size_t size);

    SharedMemory() = default;
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    void* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    NativeHandle handle() const noexcept { return handle_; }

private:
    void release() noexcept;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    NativeHandle handle_ = -1;
};

} // namespace tessvane
