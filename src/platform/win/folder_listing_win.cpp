/*
 * Lists one folder without going into its subfolders, passing each entry to the callback as a
 * UTF-8 name and a kind, and joins child paths in the same encoding. Failing to open or advance
 * the listing ends it and is returned; a filesystem error while classifying stays with that entry.
 */
#ifdef _WIN32
#include "platform/folder_listing.h"

#include "platform/links.h"
#include "platform/utf8_path.h"

#include <filesystem>

namespace tessvane {

std::error_code list_folder(const std::string& folder,
                            const std::function<void(const FolderEntry&)>& visit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(utf8_path(folder), ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const std::string name = path_utf8(it->path().filename());
        FolderEntry entry;
        entry.name = name;
        try {
            // Links are tested first because is_regular_file and is_directory follow them and
            // would report the target's kind.
            if (is_link_or_junction(*it)) {
                entry.kind = EntryKind::Link;
            } else if (it->is_regular_file()) {
                entry.kind = EntryKind::File;
            } else if (it->is_directory()) {
                entry.kind = EntryKind::Folder;
            }
        } catch (const fs::filesystem_error& e) {
            entry.kind = EntryKind::Other;
            entry.error = e.code();
        }
        visit(entry);
        it.increment(ec);
    }
    return ec;
}

std::string child_path(const std::string& folder, std::string_view name) {
    return path_utf8(utf8_path(folder) / utf8_path(name));
}

} // namespace tessvane
#endif
