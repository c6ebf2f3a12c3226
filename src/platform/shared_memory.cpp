/*
 * Hands a region and its handle from one SharedMemory to another, leaving the source empty.
 */
#include "platform/shared_memory.h"

#include <utility>

namespace tessvane {

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      handle_(std::exchange(other.handle_, -1)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    // Without this test, self-assignment would release the region it is meant to keep.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        // -1 stands for no handle, since 0 is a valid descriptor on POSIX systems.
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

SharedMemory::~SharedMemory() {
    release();
}

} // namespace tessvane
