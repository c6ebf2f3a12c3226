/*
 * Finds the folder of the running executable and tells whether Word is registered on this machine.
 */
#ifdef _WIN32
#include "platform/job_object.h"
#include "platform/program_location.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <windows.h>

namespace tessvane {

std::string application_directory() {
    const std::string exe = current_executable();
    return exe.empty() ? std::string() : path_utf8(utf8_path(exe).parent_path());
}

bool word_available() {
    HKEY key = nullptr;
    // Tests only the registration under HKEY_CLASSES_ROOT; Word itself is not started.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Word.Application\\CLSID", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

} // namespace tessvane
#endif
