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
    if (!paths.empty()) {
        fuzz::require(parse_paths(format_paths(paths)) == paths, "format_paths round trip");
    }
    return 0;
}
