#pragma once
// Reading a folder's entries with the type the listing itself reports, without a path object
// or a status call per entry where the file system gives the type.

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tessvane {

enum class EntryKind {
    File,   // a regular file
    Folder, // a folder that is not a link or junction
    Link,   // a symbolic link or, on Windows, a junction: never followed
    Other,  // anything else (devices, sockets, pipes), or an entry whose type is unknown
};

struct FolderEntry {
    std::string_view name; // UTF-8, no separator
    EntryKind kind = EntryKind::Other;
    std::error_code error; // why the type could not be found; kind is Other then
};

// Calls `visit` for every entry of `folder` (UTF-8) except "." and "..", in listing order.
// Returns the error that ended the listing early, or an empty code when it was read to its
// end. Exceptions of `visit` pass through, and the folder is closed.
std::error_code list_folder(const std::string& folder,
                            const std::function<void(const FolderEntry&)>& visit);

// The path of the entry `name` of `folder`, as the file system would join them.
std::string child_path(const std::string& folder, std::string_view name);

} // namespace tessvane
