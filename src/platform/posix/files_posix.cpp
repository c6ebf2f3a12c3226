/*
 * Wraps the POSIX file calls so that expected outcomes, such as a missing file or a taken name,
 * come back as values, while most other failures are thrown with the operation and path in the
 * message. The functions that return a FILE pointer give null on failure, and flush_to_disk gives
 * an error number. A finished file gets its name through a hard link where the volume has them,
 * and through a claimed empty file or a rename elsewhere. The sync functions then push file data
 * and folder entries to disk.
 */
#ifndef _WIN32
#include "platform/files.h"

#include "base/errors.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessvane {

namespace {
std::string what(const char* op, const std::filesystem::path& path) {
    return std::string(op) + " " + path_utf8(path);
}
} // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
    struct stat st {};
    // lstat describes a link itself rather than its target. A missing name, or a parent that is
    // not a folder, means no identity instead of an error.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        throw_system_error(what("stat", path), errno);
    }
    FileIdentity id;
    id.device = std::to_string(static_cast<unsigned long long>(st.st_dev));
    id.inode = std::to_string(static_cast<unsigned long long>(st.st_ino));
    id.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
    id.modified_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

bool path_occupied(const std::filesystem::path& path) {
    struct stat st {};
    // A link whose target is missing still counts as occupied, because its name is taken.
    if (::lstat(path.c_str(), &st) == 0) {
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    throw_system_error(what("stat", path), errno);
}

std::int64_t free_space(const std::filesystem::path& path) {
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) {
        throw_system_error(what("statvfs", path), errno);
    }
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000
    // blocks of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

LinkResult hard_link(const std::filesystem::path& existing, const std::filesystem::path& target) {
    if (::link(existing.c_str(), target.c_str()) == 0) {
        return LinkResult::Done;
    }
    if (errno == EEXIST) {
        return LinkResult::TargetExists;
    }
    throw_system_error(what("link", target), errno);
}

LinkResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1U /*NOREPLACE*/) ==
        0) {
        return LinkResult::Done;
    }
    if (errno == EEXIST) {
        return LinkResult::TargetExists;
    }
    // EINVAL comes from a file system without the no-replace flag and ENOSYS from a kernel without
    // the call. Both go on to the fallback, and other errors are final.
    if (errno != EINVAL && errno != ENOSYS) {
        throw_system_error(what("rename", to), errno);
    }
#endif
    // Fallback: link then unlink keeps the never-replace guarantee.
    if (hard_link(from, to) == LinkResult::TargetExists) {
        return LinkResult::TargetExists;
    }
    // Both names exist until this unlink, so the data is reachable under at least one of them
    // throughout.
    remove_file(from);
    return LinkResult::Done;
}

namespace {

// link() errors that mean the volume has no hard links rather than that this one failed.
bool links_unsupported(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK;
}

} // namespace

Placement place_no_replace(const std::filesystem::path& temporary,
                           const std::filesystem::path& target, const ClaimNote& note_claim) {
    if (::link(temporary.c_str(), target.c_str()) == 0) {
        // After link() the temporary name still exists beside the target until drop_temporary_name
        // removes it. The rename path below leaves no such second name.
        return {LinkResult::Done, true};
    }
    const int code = errno;
    if (code == EEXIST) {
        return {LinkResult::TargetExists, true};
    }
    if (!links_unsupported(code)) {
        throw_system_error(what("link", target), code);
    }
    // No hard links here: claim the name with an empty file of our own, then move the data onto
    // it. Only our own claim is ever replaced.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            return {LinkResult::TargetExists, false};
        }
        throw_system_error(what("open", target), errno);
    }
    ::close(fd);
    // The claim is reported before the rename, so that if the rename throws, the caller already
    // knows which empty file is ours.
    const auto claimed = file_identity(target);
    if (claimed) {
        note_claim(*claimed);
    }
    rename_file(temporary, target);
    return {LinkResult::Done, false};
}

void drop_temporary_name(const std::filesystem::path& temporary) {
    remove_file(temporary);
}

void rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw_system_error(what("rename", from), errno);
    }
}

std::FILE* open_append(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "abe");
}

void sync_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw_system_error(what("open", path), errno);
    }
    const int result = ::fsync(fd);
    // Kept before close(), which may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (result != 0 && code != EINVAL) {
        throw_system_error(what("fsync", path), code);
    }
}

// Syncing a file does not by itself store its name. A new or renamed entry is made durable by
// syncing the folder that holds it.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw_system_error(what("open", folder), errno);
    }
    const int result = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    // Some file systems (and FUSE ones without the call) cannot sync a folder.
    if (result != 0 && code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
        throw_system_error(what("fsync", folder), code);
    }
}

int flush_to_disk(std::FILE* file) noexcept {
    if (std::fflush(file) != 0) {
        // EIO stands in when errno is 0, because returning 0 would read as success.
        return errno != 0 ? errno : EIO;
    }
    if (::fsync(::fileno(file)) != 0 && errno != EINVAL) {
        return errno;
    }
    return 0;
}

std::FILE* create_exclusive(const std::filesystem::path& path) {
    // The "x" makes the open fail with EEXIST when the name is taken, so an existing file is not
    // truncated.
    return std::fopen(path.c_str(), "wbx");
}

void remove_file(const std::filesystem::path& path) {
    // A file that is already gone counts as removed, so a clean-up can be repeated.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw_system_error(what("unlink", path), errno);
    }
}

} // namespace tessvane
#endif
