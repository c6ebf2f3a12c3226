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
    id.modified_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

bool path_occupied(const std::filesystem::path& path) {
    struct stat st {};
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
    if (errno != EINVAL && errno != ENOSYS) {
        throw_system_error(what("rename", to), errno);
    }
#endif
    // Fallback: link then unlink keeps the never-replace guarantee.
    if (hard_link(from, to) == LinkResult::TargetExists) {
        return LinkResult::TargetExists;
    }
    remove_file(from);
    return LinkResult::Done;
}

LinkResult place_no_replace(const std::filesystem::path& temporary,
                            const std::filesystem::path& target) {
    return hard_link(temporary, target);
}

void drop_temporary_name(const std::filesystem::path& temporary) {
    remove_file(temporary);
}

void rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw_system_error(what("rename", from), errno);
    }
}

std::FILE* create_exclusive(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "wbx");
}

void remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw_system_error(what("unlink", path), errno);
    }
}

} // namespace tessvane
#endif
