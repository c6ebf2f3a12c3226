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
    // One path is formatted as it is, and a text that is not an existing path is split at its
    // semicolons: only a single path without one, or a list (a JSON array), reads back whole.
    // Text from the window is always well-formed; other bytes cannot pass through JSON as they
    // are.
    const bool plain_single = paths.size() == 1 && paths[0].find(';') == std::string::npos;
    if ((paths.size() > 1 || plain_single) && fuzz::valid_utf8(fuzz::text_of(data, size))) {
        fuzz::require(parse_paths(format_paths(paths)) == paths, "format_paths round trip");
    }
    return 0;
}
