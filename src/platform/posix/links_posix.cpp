/*
 * Counts only symbolic links, because junctions exist on Windows alone.
 */
#ifndef _WIN32
#include "platform/links.h"

namespace tessvane {

bool is_link_or_junction(const std::filesystem::directory_entry& entry) {
    return entry.is_symlink();
}

} // namespace tessvane
#endif
