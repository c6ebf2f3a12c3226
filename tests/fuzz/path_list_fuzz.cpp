// The path-list text of the source field: a list or one of its own failures, and a list that
// survives its own formatting.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/paths.h"

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> paths;
    try {
        paths = parse_paths(fuzz::text_of(data, size));
    } catch (const Error&) {
        return 0;
    }
    // Formatting is lossy where reading is by design (quotes and blanks at the ends of a path
    // are removed, a single path is split at its semicolons unless it exists), but one round
    // trip reaches a list that reads back as itself. Text from the window is always well-formed
    // UTF-8; other bytes cannot pass through JSON as they are.
    if (paths.empty() || !fuzz::valid_utf8(fuzz::text_of(data, size))) {
        return 0;
    }
    const std::vector<std::string> once = parse_paths(format_paths(paths));
    const bool plain_single = once.size() == 1 && once[0].find(';') == std::string::npos;
    if (once.size() > 1 || plain_single) {
        fuzz::require(parse_paths(format_paths(once)) == once, "format_paths round trip");
    }
    return 0;
}
