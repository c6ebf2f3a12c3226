#pragma once
// Marks a folder as owned by a live process, so that a later process can tell the leftovers of
// one that was killed (nothing ran its clean-up) from the folders of one that still runs.

#include <cstdint>
#include <filesystem>
#include <memory>

namespace tessvane {

class OwnerLock {
public:
    // Creates (or opens) the lock file in `folder` and holds it exclusively until this object is
    // destroyed or the process ends, however it ends. Throws SystemError.
    explicit OwnerLock(const std::filesystem::path& folder);
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // True when `folder` holds a lock file that no live process holds: its owner is gone. False
    // when there is no lock file (the folder cannot be proved abandoned) or its owner still
    // holds it. Never throws.
    static bool owner_gone(const std::filesystem::path& folder) noexcept;

    // The lock of `folder` taken over from an owner that is gone, so that no other process
    // clears the folder at the same time; null when the folder has no lock file or its owner
    // (or another process clearing it) holds it. Never throws.
    static std::unique_ptr<OwnerLock> take_abandoned(const std::filesystem::path& folder) noexcept;

    static constexpr const char* file_name = ".owner.lock";

private:
    explicit OwnerLock(std::intptr_t handle) noexcept : handle_(handle) {}
    std::intptr_t handle_ = -1;
};

} // namespace tessvane
