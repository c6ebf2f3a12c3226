#pragma once
// The checks a batch's inputs pass before anything is scanned: the same for the window's start
// button and for tessvane-batch, so that both refuse the same inputs with the same message.

#include "model/options.h"

#include <string>
#include <variant>
#include <vector>

namespace tessvane {

// What a run starts with once its inputs have passed the checks.
struct StartPlan {
    std::vector<std::string> paths; // absolute, without duplicates
    std::string output;             // absolute destination folder, created and writable
};

// Checks in order, and returns the message of the first failure or the plan: at least one
// source; a destination; the options (numbers in range, fixed-valued texts among their choices,
// the page range, the background colour, the name suffix, the engine paths, WebP available);
// at least one source that exists; the destination folder, which it creates (with its parents)
// together with a temporary file in it, removed at once. `sources` are paths as the user gave
// them; they are expanded and duplicates dropped.
std::variant<std::string, StartPlan> check_start(const std::vector<std::string>& sources,
                                                 const std::string& destination,
                                                 const Options& options);

} // namespace tessvane
