/*
 * Derives the program's folder from its executable's path, passing an empty path through, and
 * reports Word as unavailable.
 */
#ifndef _WIN32
#include "platform/job_object.h"
#include "platform/program_location.h"

#include <filesystem>

namespace tessvane {

std::string application_directory() {
    const std::string exe = current_executable();
    return exe.empty() ? std::string() : std::filesystem::path(exe).parent_path().string();
}

bool word_available() {
    return false;
}

} // namespace tessvane
#endif
