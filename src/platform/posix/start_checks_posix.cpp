/*
 * Writes the start failure to standard error; setting the taskbar identity does nothing here.
 */
#ifndef _WIN32
#include "platform/start_checks.h"

#include <cstdio>

namespace tessvane {

void report_start_failure(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void set_taskbar_identity(const std::string&) {}

} // namespace tessvane
#endif
