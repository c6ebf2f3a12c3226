#pragma once
// Entries of a folder listing that lead somewhere else.

#include <filesystem>

namespace tessvane {

// True when the entry is a symbolic link or, on Windows, a junction (a mount-point reparse
// point). Uses the type the listing already reported where it can. Throws
// std::filesystem::filesystem_error with the system's error when the entry cannot be examined.
bool is_link_or_junction(const std::filesystem::directory_entry& entry);

} // namespace tessvane
