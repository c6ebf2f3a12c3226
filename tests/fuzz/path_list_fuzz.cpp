// The path-list text of the source field: a list or one of its own failures, and a list that
// survives its own formatting.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/paths.h"

#include <algorithm>

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> paths;
    try {
        paths = parse_paths(fuzz::text_of(data, size));
    } catch (const Error&) {
        return 0;
    }
    // Formatting is lossy where reading is by design (quotes and white space at the ends of a
    // path are removed, a single path is split at its semicolons unless it exists), but one
    // round trip reaches a list that reads back as itself. That holds for what the window's
    // field can hold: well-formed UTF-8 without control characters (other bytes cannot pass
    // through JSON as they are, and control characters count as white space).
    const std::string text = fuzz::text_of(data, size);
    const bool field_text =
        fuzz::valid_utf8(text) && std::none_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
    if (paths.empty() || !field_text) {
        return 0;
    }
    const std::vector<std::string> once = parse_paths(format_paths(paths));
    const bool plain_single = once.size() == 1 && once[0].find(';') == std::string::npos;
    if (once.size() > 1 || plain_single) {
        fuzz::require(parse_paths(format_paths(once)) == once, "format_paths round trip");
    }
    return 0;
}
