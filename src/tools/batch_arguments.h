#pragma once
// The command line of tessvane-batch, read in order into one request. Every option of the
// options record is a long flag named after its field ("--image-format", "--max-height"); the
// flags, `--options JSON` and `--options-file FILE` all write into one JSON object, later ones
// over earlier ones, and the strict options reader checks that object once, so that every
// value is refused with the option table's own message.

#include "batch/shard.h"
#include "model/options.h"
#include "model/options_fields.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tessvane {

struct BatchRequest {
    enum class Action { Run, Help, Version, MergeReports };
    Action action = Action::Run;
    std::string merge_folder; // MergeReports: the folder of the shard reports
    nlohmann::ordered_json options = nlohmann::ordered_json::object();
    std::string output;
    std::vector<std::string> sources;
    bool quiet = false;
    Shard shard;         // --shard K/N; the whole batch (1/1) when not given
    bool resume = false; // --resume: skip what the newest report of this shard says is done
};

// Reads the arguments after the program's name. `--help`, `--version` and `--merge-reports DIR`
// end the reading where they stand. Fails (Error with the text for the user) on an unknown flag, a
// flag without its value, or an options text or file that cannot be read; the option values
// themselves are checked by request_options().
BatchRequest read_batch_arguments(const std::vector<std::string>& args);

// The options of a request: the defaults with every option it gives. Fails (Error) with the
// option table's message for a value of the wrong kind, out of range or outside its choices.
Options request_options(const BatchRequest& request);

// "--image-format" for the field image_format.
std::string flag_name(const OptionField& field);

// The JSON value a flag's text stands for in `field`: a number for a number field (the text
// itself when it is none, so that the reader names the kind it wants), true or false for
// "true" or "false" of a boolean, and for a text with choices the choice that matches without
// regard to case, in its own spelling. Any other text stays as it is.
nlohmann::ordered_json flag_value(const OptionField& field, std::string_view text);

} // namespace tessvane
