#pragma once
// Where this program lives, and what Windows has registered for automation.

#include <string>

namespace tessvane {

// The folder of the running program's executable file (empty when it cannot be told).
std::string application_directory();

// True when Microsoft Word is registered for automation (the registry key
// "Word.Application\CLSID" opens). Always false off Windows.
bool word_available();

} // namespace tessvane
