// The path-list text of the source field: a list or one of its own failures (never the JSON
// library's exception), and a list that formats as exactly its paths. Reading a formatted list
// back is lossy by design (quotes and white space at the ends of each path are removed, a single
// path is split at its semicolons unless it exists), so the target checks the formatting itself.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/paths.h"

#include <nlohmann/json.hpp>

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> paths;
    try {
        paths = parse_paths(fuzz::text_of(data, size));
    } catch (const Error&) {
        return 0;
    }
    const std::string text = format_paths(paths);
    if (paths.size() == 1) {
        fuzz::require(text == paths[0], "a single path is formatted as it is");
    } else if (fuzz::valid_utf8(fuzz::text_of(data, size))) {
        const auto array = nlohmann::json::parse(text, nullptr, false);
        fuzz::require(array.is_array() && array.get<std::vector<std::string>>() == paths,
                      "a list is formatted as the JSON array of its paths");
    }
    return 0;
}
