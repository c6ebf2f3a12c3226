/*
 * Keeps a separate count per name, starting at 1 and shared by all threads under one mutex, and
 * compares it as text.
 */
#include "platform/crash_point.h"

#include "platform/process.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace tessvane {

void crash_point(const char* name) {
    // Read once, at the first call; later changes have no effect.
    static const char* const wanted = std::getenv("TESSVANE_TEST_CRASH");
    if (wanted == nullptr || *wanted == '\0') {
        return;
    }
    static std::mutex mutex;
    static std::map<std::string, long> passes;
    const std::lock_guard<std::mutex> lock(mutex);
    const long pass = ++passes[name];
    if (std::string(wanted) == std::string(name) + ":" + std::to_string(pass)) {
        kill_parent_and_self();
    }
}

} // namespace tessvane
