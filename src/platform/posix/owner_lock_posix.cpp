#ifndef _WIN32
#include "platform/owner_lock.h"

#include "base/errors.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessvane {

namespace {

// The existing file at `path`, open and exclusively locked, or -1 with errno set.
int open_locked(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

} // namespace

// The lock file is locked under a name of its own and only then linked to its real name, so that
// nobody ever finds it unlocked: a process clearing leftovers beside this one (several batches
// may share a destination) would otherwise take the folder for abandoned, or hold its lock just
// when this one takes it.
OwnerLock::OwnerLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / file_name;
    std::string unnamed = (folder / (std::string(file_name) + ".XXXXXX")).native();
    int fd = ::mkostemp(unnamed.data(), O_CLOEXEC);
    if (fd < 0) {
        throw_system_error(path_utf8(file), errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(unnamed.c_str());
        throw_system_error(path_utf8(file), code);
    }
    int code = ::link(unnamed.c_str(), file.c_str()) == 0 ? 0 : errno;
    if (code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK) {
        // No hard links on this volume (FAT, exFAT): the locked file is renamed to its name
        // instead, which the folder's owner alone does while the name is free.
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0) {
            code = EEXIST;
        } else if (::rename(unnamed.c_str(), file.c_str()) == 0) {
            handle_ = fd;
            return;
        } else {
            code = errno;
        }
    }
    if (code != 0) {
        ::close(fd);
        ::unlink(unnamed.c_str());
        if (code != EEXIST) {
            throw_system_error(path_utf8(file), code);
        }
        // A lock file is there already: this process holds it only when nobody else does.
        fd = open_locked(file);
        if (fd < 0) {
            throw_system_error(path_utf8(file), errno);
        }
        handle_ = fd;
        return;
    }
    ::unlink(unnamed.c_str());
    handle_ = fd;
}

OwnerLock::~OwnerLock() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_)); // releases the lock
    }
}

std::unique_ptr<OwnerLock> OwnerLock::take_abandoned(const std::filesystem::path& folder) noexcept {
    const int fd = ::open((folder / file_name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<OwnerLock>(new OwnerLock(static_cast<std::intptr_t>(fd)));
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
