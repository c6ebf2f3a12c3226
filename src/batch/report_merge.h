#pragma once
// Joins the CSV reports that the shards of one batch wrote (each "转换报告_<stamp>_分片KofN.csv",
// csv_report.h and shard.h) into one report of the same form.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessvane {

// The fields of every row of CSV text (a byte-order mark in front is skipped): fields split at
// commas, rows at CRLF or LF, both kept inside quotes, doubled quotes made single. Throws Error
// on a quote that is never closed or text after a closing quote.
std::vector<std::vector<std::string>> parse_csv(const std::string& text);

// The shard reports directly in `folder`, ordered by shard count, shard, then file name.
std::vector<std::filesystem::path> shard_reports(const std::filesystem::path& folder);

// Writes "转换报告_<stamp>_合并.csv" (or "_合并_2", … when taken; never replacing a file) into
// `folder`: the report's header once, then the rows of every shard report there in the order of
// shard_reports, each report's rows in their own order. Returns its path, or nullopt when
// `folder` holds no shard report. Throws Error when a report cannot be read or is not a report
// of this program (another header, another number of fields in a row), and SystemError when
// the merged report cannot be written; nothing is left behind then.
std::optional<std::filesystem::path> merge_shard_reports(const std::filesystem::path& folder);

} // namespace tessvane
