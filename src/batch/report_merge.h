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

// The shard reports of one batch directly in `folder`, in shard order: the batch is the one of
// the newest shard report (by its time stamp, then the number a taken name got), and of each
// shard K of its N the newest report is taken, so that a shard run again (a retry) counts once.
// What is left out is said in `warnings`: reports of another shard count, older reports of a
// shard; `missing` lists the shards of the batch without a report.
struct ShardReports {
    std::vector<std::filesystem::path> reports;
    std::vector<std::string> warnings;
    std::vector<int> missing;
    int count = 0; // the batch's shard count; 0 when there is no shard report
};
ShardReports shard_reports(const std::filesystem::path& folder);

// The newest report directly in `folder` of the shard `index` of `count` (count 1: a batch run
// whole, whose reports carry no shard in their name; merged reports are never taken); nullopt
// when there is none.
std::optional<std::filesystem::path> newest_report(const std::filesystem::path& folder, int index,
                                                   int count);

struct MergeResult {
    std::optional<std::filesystem::path> merged; // nullopt when there is no shard report
    std::vector<std::string> warnings;           // in the interface language
    bool incomplete = false;                     // a shard of the batch has no report
};

// Writes "转换报告_<stamp>_合并.csv" (or "_合并_2", … when taken; never replacing a file) into
// `folder`: the report's header once, then the rows of the reports shard_reports takes, each
// report's rows in their own order; a missing shard is warned about and makes the result
// incomplete, but what there is is merged. Throws Error when a report cannot be read or is not
// a report of this program (another header, another number of fields in a row), and
// SystemError when the merged report cannot be written; nothing is left behind then.
MergeResult merge_shard_reports(const std::filesystem::path& folder);

} // namespace tessvane
