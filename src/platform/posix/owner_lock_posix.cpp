#ifndef _WIN32
#include "platform/owner_lock.h"

#include "base/errors.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessvane {

OwnerLock::OwnerLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / file_name;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw_system_error(path_utf8(file), errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        throw_system_error(path_utf8(file), code);
    }
    handle_ = fd;
}

OwnerLock::~OwnerLock() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_)); // releases the lock
    }
}

bool OwnerLock::owner_gone(const std::filesystem::path& folder) noexcept {
    const int fd = ::open((folder / file_name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace tessvane
#endif
