#pragma once
// Options as a JSON object keyed by the 32 field names, in field order.

#include "model/options.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessvane {

// All 32 fields, in table order.
nlohmann::ordered_json options_to_json(const Options& options);

// Starts from `base` and overwrites every field named in `object`. Fails (Error naming the
// option) on a value that is not an object, an unknown field name, a value of the wrong type,
// a number outside the values the engine takes (never wrapped into range), or a text outside its
// choices where other values have no meaning (an image format, a sizing, a paper size).
Options options_from_json(const nlohmann::ordered_json& object, Options base = {});

// Fails (Error naming the first such option) when a number of the record lies outside the
// values the engine takes, or a text outside its choices where other values have no meaning.
void validate_options(const Options& options);

// The settings text of a record: one JSON object on one line with every stored field (all but
// `password`) in table order, members separated by ", ", names and values by ": ", reals always
// with a fraction part ("15.0"), non-ASCII characters as themselves.
std::string options_to_settings_text(const Options& options);

// Reads a settings text leniently, as the window restores it: `password` and unknown names are
// dropped, missing fields keep their defaults, numbers are clamped to their range (reals rounded
// to the decimals shown), and a text outside its choices becomes the first choice. A text that
// is not a JSON object, or a value whose type does not fit its field, gives the defaults. Never
// throws.
Options options_from_settings_text(std::string_view text) noexcept;
// The same, but nullopt where the defaults stand for a text that could not be read.
std::optional<Options> read_settings_text(std::string_view text) noexcept;

} // namespace tessvane
