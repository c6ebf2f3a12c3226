// Options records from JSON: the strict reader (tool, child) gives a record the engine takes or
// its own failure; the lenient reader (restored settings) always gives one.

#include "base/errors.h"
#include "fuzz_check.h"
#include "model/options_json.h"

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text_of(data, size);
    const Options restored = options_from_settings_text(text);
    try {
        validate_options(restored);
    } catch (const Error&) {
        fuzz::require(false, "restored settings outside what the engine takes");
    }
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    Options strict;
    try {
        strict = options_from_json(json);
    } catch (const Error&) {
        return 0;
    }
    try {
        validate_options(strict);
    } catch (const Error&) {
        fuzz::require(false, "strict reader took a value outside what the engine takes");
    }
    fuzz::require(options_to_json(options_from_json(options_to_json(strict))) ==
                      options_to_json(strict),
                  "options JSON round trip");
    return 0;
}
