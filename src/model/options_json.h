#pragma once
// Options as a JSON object keyed by the 31 field names, in field order.

#include "model/options.h"

#include <nlohmann/json.hpp>

namespace tessvane {

// All 31 fields, in table order.
nlohmann::ordered_json options_to_json(const Options& options);

// Starts from `base` and overwrites every field named in `object`. Fails (Error) on a value that
// is not an object, an unknown field name or a value of the wrong type.
Options options_from_json(const nlohmann::ordered_json& object, Options base = {});

} // namespace tessvane
