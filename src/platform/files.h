#pragma once
// File-system operations the engine needs beyond std::filesystem: identity, free space, hard
// links and renames that never replace.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tessvane {

// Device, file number, size and modification time (ns since the epoch) of a file. A rename or a
// hard link keeps all four; another file under the same name differs in at least one.
struct FileIdentity {
    std::string device;
    std::string inode;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Identity of the file at `path` (links not followed); nullopt when nothing is there.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// True when anything (file, folder, link, even a dangling one) exists at `path`.
bool path_occupied(const std::filesystem::path& path);

// Free bytes available to this user on the volume holding `path`. Throws SystemError.
std::int64_t free_space(const std::filesystem::path& path);

enum class LinkResult { Done, TargetExists };

// Creates `target` as a hard link to `existing`; never replaces. Other failures throw SystemError.
LinkResult hard_link(const std::filesystem::path& existing, const std::filesystem::path& target);

// Renames `from` to `to` only if nothing exists at `to`. Other failures throw SystemError.
LinkResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Called by place_no_replace on a volume without hard links, with the identity of the empty
// file that now holds the target name for this process, before the data is renamed onto it.
using ClaimNote = std::function<void(const FileIdentity& claimed)>;

// Gives the file at `temporary` the name `target` without ever replacing anything there. On
// POSIX systems this is a hard link, and the temporary name stays until drop_temporary_name;
// where the volume has no hard links (FAT, exFAT), the name is claimed by creating an empty file
// exclusively, `note_claim` is told, and the file is renamed onto that claim. On Windows it is
// a rename that fails when the target exists. Returns whether the target keeps the temporary
// file's number (a link or a plain rename), which identity checks rely on.
struct Placement {
    LinkResult result = LinkResult::Done;
    bool keeps_file_number = true;
};
Placement place_no_replace(const std::filesystem::path& temporary,
                           const std::filesystem::path& target, const ClaimNote& note_claim);

// Completes place_no_replace: removes the temporary name where one is left (POSIX).
void drop_temporary_name(const std::filesystem::path& temporary);

// Plain rename (may replace); used to move a file back to its own temporary name.
void rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates a new file for writing bytes, failing when anything exists at `path`. Returns null with
// errno set (EEXIST when the name is taken).
std::FILE* create_exclusive(const std::filesystem::path& path);

// Opens a file for appending bytes, creating it when missing. Returns null with errno set.
std::FILE* open_append(const std::filesystem::path& path);

// Removes a file (not a folder). Throws SystemError, except when it is already gone.
void remove_file(const std::filesystem::path& path);

// Forces what was written to the file at `path` onto the storage device, so that a power cut
// after this returns cannot leave the name with missing data. Throws SystemError.
void sync_file(const std::filesystem::path& path);

// Forces the names created, renamed or removed in `folder` onto the storage device. Nothing on
// Windows, whose file systems journal names themselves, and nothing where the file system
// cannot sync folders. Throws SystemError.
void sync_folder(const std::filesystem::path& folder);

// Flushes the stream and forces its data onto the storage device. Returns 0, or the errno
// value of the failure.
int flush_to_disk(std::FILE* file) noexcept;

} // namespace tessvane
