/*
 * Lists one folder without descending into it and hands each entry, with its kind, to a callback.
 * The kind comes from readdir where the file system supplies it and from a status call otherwise,
 * and links are reported as links rather than followed. A failed status call marks only its own
 * entry, while a failure to open or read the folder ends the listing with an error code.
 */
#ifndef _WIN32
#include "platform/folder_listing.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tessvane {

namespace {

class FolderHandle {
public:
    // A failed opendir leaves a null pointer and its errno, which list_folder checks at once.
    explicit FolderHandle(const std::string& folder) : dir_(::opendir(folder.c_str())) {}
    ~FolderHandle() {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

bool is_dot_entry(const char* name) {
    // Matches "." and ".." alone: ".git" and "..a" are ordinary names.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

EntryKind kind_of_mode(mode_t mode) {
    if (S_ISLNK(mode)) {
        return EntryKind::Link;
    }
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    return S_ISDIR(mode) ? EntryKind::Folder : EntryKind::Other;
}

} // namespace

std::error_code list_folder(const std::string& folder,
                            const std::function<void(const FolderEntry&)>& visit) {
    const FolderHandle handle(folder);
    if (handle.get() == nullptr) {
        return {errno, std::generic_category()};
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on each round because the callback may have changed it.
        errno = 0;
        const dirent* found = ::readdir(handle.get());
        if (found == nullptr) {
            if (errno != 0) {
                return {errno, std::generic_category()};
            }
            return {};
        }
        if (is_dot_entry(found->d_name)) {
            continue;
        }
        FolderEntry entry;
        entry.name = found->d_name;
        switch (found->d_type) {
        case DT_REG:
            entry.kind = EntryKind::File;
            break;
        case DT_DIR:
            entry.kind = EntryKind::Folder;
            break;
        case DT_LNK:
            entry.kind = EntryKind::Link;
            break;
        case DT_UNKNOWN: {
            // Some file systems leave the type to a status call.
            struct stat status {};
            // The name is looked up relative to the open folder, and the flag keeps a link from
            // being reported as its target's kind.
            if (::fstatat(::dirfd(handle.get()), found->d_name, &status, AT_SYMLINK_NOFOLLOW) ==
                0) {
                entry.kind = kind_of_mode(status.st_mode);
            } else {
                entry.error = {errno, std::generic_category()};
            }
            break;
        }
        default:
            entry.kind = EntryKind::Other;
            break;
        }
        // Entries whose status call failed are passed on too, with their error set.
        visit(entry);
    }
}

std::string child_path(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    // "/a" and "b" give "/a/b", "/" and "b" give "/b", and an empty folder gives just "b".
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

} // namespace tessvane
#endif
