#pragma once
// What tessvane-batch tells about itself: its flags with their kinds, defaults, ranges, choices
// and meanings, taken from the option table, and its exit statuses. The help text, the manual
// page and the shell completion are all written from these rows.

#include "model/options_fields.h"

#include <string>
#include <vector>

namespace tessvane {

struct FlagDoc {
    std::vector<std::string>
        flags;           // every spelling: "-o", "--output"; "--recursive", "--no-recursive"
    std::string value;   // the value's placeholder ("DIR", "N"); empty for a switch
    std::string meaning; // one line
    std::string details; // kind, default, range or choices; empty for general flags
    std::vector<std::string> choices; // the values a completion offers
    bool takes_path = false;          // the value is a file or folder
};

struct ExitStatusDoc {
    std::string status;
    std::string meaning;
};

// The flags that are not options: output folder, options text and file, shard, merging the
// shards' reports, quiet, help, version.
std::vector<FlagDoc> general_flag_docs();
// One row for each option field, in table order.
std::vector<FlagDoc> option_flag_docs();
FlagDoc option_flag_doc(const OptionField& field);
std::vector<ExitStatusDoc> exit_status_docs();

// "tessvane-batch [选项] -o 目录 源路径..."
std::string usage_line();
// The text of --help: usage, general flags, every option, exit statuses.
std::string help_text();
// "tessvane-batch 0.1.0"
std::string version_text();

} // namespace tessvane
