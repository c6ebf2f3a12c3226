/*
 * Turns report file names back into shard, stamp and serial number, and chooses by them which CSV
 * files belong together. merge_shard_reports lets shard_reports pick the newest report of each
 * shard, parses them all into one list of rows and only then creates the merged file, so an
 * unreadable or foreign report stops the merge before anything is written. newest_report uses the
 * same name parsing to find the report of a single shard or of a whole batch. Nothing is kept
 * between calls, so the folder is listed anew each time.
 */
#include "batch/report_merge.h"

#include "base/errors.h"
#include "base/texts.h"
#include "batch/csv_report.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>

namespace tessvane {

namespace {

constexpr std::string_view report_prefix = "转换报告_";
constexpr std::string_view shard_marker = "_分片";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Reads the number at the front of `text` and drops it; nullopt when there is none.
std::optional<int> take_number(std::string_view& text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for int counts as no number. On failure `text` keeps its characters,
    // since the prefix is dropped only after this check.
    if (ec != std::errc() || ptr == text.data()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return value;
}

// What a report's file name tells. A whole batch is held as shard 1 of 1, so both kinds of name
// can be compared and filtered alike.
struct ShardName {
    int count = 0;
    int index = 0;
    std::string stamp; // the time stamp of the batch's start
    int serial = 1;    // the number a taken name got, 1 without one
};

// The shard that the report file name `name` says: "转换报告_<stamp>_分片KofN[_n].csv".
std::optional<ShardName> shard_of_report(std::string_view name) {
    if (!name.starts_with(report_prefix) || !name.ends_with(".csv")) {
        return std::nullopt;
    }
    const std::size_t marker = name.rfind(shard_marker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    // For "…_分片2of16_3.csv" this leaves "2of16_3" once the extension is gone: index 2, then "of",
    // then count 16, and "_3" gives serial 3. Without a tail the serial stays 1.
    std::string_view rest = name.substr(marker + shard_marker.size());
    rest.remove_suffix(4); // ".csv"
    const std::string stamp(name.substr(report_prefix.size(), marker - report_prefix.size()));
    const auto index = take_number(rest);
    if (!index || !rest.starts_with("of")) {
        return std::nullopt;
    }
    rest.remove_prefix(2);
    const auto count = take_number(rest);
    if (!count) {
        return std::nullopt;
    }
    int serial = 1;
    if (!rest.empty()) { // the number CsvReport::create adds when a name is taken
        if (!rest.starts_with("_")) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        const auto number = take_number(rest);
        if (!number || !rest.empty()) {
            return std::nullopt;
        }
        serial = *number;
    }
    return ShardName{*count, *index, stamp, serial};
}

// The report of a whole batch that the file name `name` says: "转换报告_<stamp>[_n].csv", with
// the stamp's "YYYYMMDD_HHMMSS" form.
std::optional<ShardName> whole_batch_report(std::string_view name) {
    if (!name.starts_with(report_prefix) || !name.ends_with(".csv") ||
        name.find(shard_marker) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(report_prefix.size());
    rest.remove_suffix(4);
    // The stamp has an underscore of its own, so it is cut off by length rather than at the next
    // "_". "20260101_000000_2" gives the stamp "20260101_000000" and serial 2.
    constexpr std::size_t stamp_size = 15; // 20260101_000000
    if (rest.size() < stamp_size) {
        return std::nullopt;
    }
    ShardName report{1, 1, std::string(rest.substr(0, stamp_size)), 1};
    rest.remove_prefix(stamp_size);
    if (!rest.empty()) {
        if (!rest.starts_with("_")) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        const auto number = take_number(rest);
        if (!number || !rest.empty()) {
            return std::nullopt; // "_合并" and every other tail
        }
        report.serial = *number;
    }
    return report;
}

// Whether report `a` was written after report `b`.
bool newer(const ShardName& a, const ShardName& b) {
    // Stamps with the year first and a fixed width sort as text in time order. Serials are
    // compared as numbers, so 10 is newer than 9. Two equal names are neither newer than the
    // other.
    return std::tie(a.stamp, a.serial) > std::tie(b.stamp, b.serial);
}

std::string read_all(const std::filesystem::path& path) {
    // Binary mode hands line ends to parse_csv as they are in the file. A file that cannot be
    // opened leaves `in` failed, which the check after the read reports.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) {
        throw Error(tessvane::text(Texts::tr("无法读取报告 %1"), path_utf8(path)));
    }
    return text.str();
}

} // namespace

std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    std::string_view rest = text;
    if (rest.starts_with(byte_order_mark)) {
        rest.remove_prefix(byte_order_mark.size());
    }
    bool quoted = false;      // inside a quoted field
    bool after_quote = false; // a quoted field just closed
    // Closes the current field and the row with it, so an empty line becomes a row of one empty
    // field. The clear calls put the moved-from objects back into a known empty state before they
    // are filled again.
    const auto end_row = [&] {
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
        after_quote = false;
    };
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // Inside quotes only a quote is special; commas and line ends are text of the field.
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
                // A doubled quote stands for one: "a""b" in quotes is read as a"b. The extra step
                // of `i` keeps the second quote from closing the field.
                field += '"';
                ++i;
            } else {
                quoted = false;
                after_quote = true;
            }
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            after_quote = false;
        } else if (c == '\n' || (c == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n')) {
            // For CRLF this moves onto the LF, which the loop then steps past. A CR without an LF
            // does not get here and is kept as text.
            i += c == '\r' ? 1 : 0;
            end_row();
        } else if (after_quote) {
            // Commas and line ends were handled above, so after a closing quote they are the only
            // characters accepted.
            throw Error(tessvane::text(Texts::tr("报告的引号后有多余的字符")));
        } else if (c == '"' && field.empty()) {
            // A quote opens a quoted field only as its first character; further in, as in a"b, it
            // is ordinary text.
            quoted = true;
        } else {
            field += c;
        }
    }
    if (quoted) {
        throw Error(tessvane::text(Texts::tr("报告中的引号没有结束")));
    }
    // `after_quote` covers a last row that is just an empty quoted field, where both `field` and
    // `row` are empty. Text that ends with a line end gets no extra row.
    if (!field.empty() || !row.empty() || after_quote) {
        end_row(); // a last row without a line end
    }
    return rows;
}

ShardReports shard_reports(const std::filesystem::path& folder) {
    // All candidates are gathered first, because the newest one decides the shard count that the
    // others are measured against.
    std::vector<std::pair<ShardName, std::filesystem::path>> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = path_utf8(it->path().filename());
        const auto shard = shard_of_report(name);
        // A separate error code, so that a file whose type cannot be read is passed over without
        // ending the listing.
        std::error_code type_ec;
        if (shard && it->is_regular_file(type_ec)) {
            found.emplace_back(*shard, it->path());
        }
    }
    if (ec) {
        throw_system_error(text(Texts::tr("无法读取文件夹 %1"), path_utf8(folder)), ec.value());
    }
    ShardReports result;
    if (found.empty()) {
        return result;
    }
    const auto newest =
        std::max_element(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return newer(b.first, a.first); });
    result.count = newest->first.count;
    // The newest report seen so far for each shard index, whatever order the folder is listed in.
    std::map<int, std::pair<ShardName, std::filesystem::path>> taken;
    for (const auto& [shard, path] : found) {
        if (shard.count != result.count) {
            result.warnings.push_back(
                text(Texts::tr("分片数不同的报告未合并：%1"), path_utf8(path)));
            continue;
        }
        const auto it = taken.find(shard.index);
        if (it == taken.end()) {
            taken.emplace(shard.index, std::make_pair(shard, path));
            continue;
        }
        const bool replaces = newer(shard, it->second.first);
        // May refer into `taken`, so the warning has to be built before the entry is replaced
        // below.
        const auto& older = replaces ? it->second.second : path;
        result.warnings.push_back(
            text(Texts::tr("分片 %1/%2 有多份报告，只合并最新的一份；未合并：%3"), shard.index,
                 shard.count, path_utf8(older)));
        if (replaces) {
            it->second = std::make_pair(shard, path);
        }
    }
    // A folder is listed in no fixed order; sorting makes these warnings come out the same each
    // time. Those about missing shards are added afterwards, in shard order.
    std::sort(result.warnings.begin(), result.warnings.end());
    for (int index = 1; index <= result.count; ++index) {
        const auto it = taken.find(index);
        if (it == taken.end()) {
            result.missing.push_back(index);
            result.warnings.push_back(
                text(Texts::tr("缺少分片 %1/%2 的报告。"), index, result.count));
        } else {
            result.reports.push_back(it->second.second);
        }
    }
    return result;
}

std::optional<std::filesystem::path> newest_report(const std::filesystem::path& folder, int index,
                                                   int count) {
    std::optional<std::pair<ShardName, std::filesystem::path>> best;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = path_utf8(it->path().filename());
        // whole_batch_report gives index 1 and count 1, so the comparison below serves both kinds
        // of name.
        const auto report = count > 1 ? shard_of_report(name) : whole_batch_report(name);
        std::error_code type_ec;
        if (!report || report->count != count || report->index != index ||
            !it->is_regular_file(type_ec)) {
            continue;
        }
        if (!best || newer(*report, best->first)) {
            best.emplace(*report, it->path());
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->second;
}

MergeResult merge_shard_reports(const std::filesystem::path& folder) {
    const ShardReports found = shard_reports(folder);
    MergeResult result;
    result.warnings = found.warnings;
    result.incomplete = !found.missing.empty();
    const std::vector<std::filesystem::path>& reports = found.reports;
    if (reports.empty()) {
        return result;
    }
    // Every report is read and checked before the merged one is created.
    std::vector<std::vector<std::string>> rows;
    for (const auto& path : reports) {
        std::vector<std::vector<std::string>> own;
        try {
            own = parse_csv(read_all(path));
        } catch (const Error& e) {
            // The messages of parse_csv do not say which file they are about, so the path is put
            // in front.
            throw Error(text(Texts::tr("%1：%2"), path_utf8(path), e.what()));
        }
        // An empty file has no header row and is refused here too.
        if (own.empty() || own.front() != report_columns()) {
            throw Error(text(Texts::tr("不是本程序的转换报告（表头不符）：%1"), path_utf8(path)));
        }
        for (std::size_t i = 1; i < own.size(); ++i) {
            if (own[i].size() != report_columns().size()) {
                // Rows are counted from 1 with the header as the first, so `i` = 1 is reported as
                // row 2. Quoted line breaks can make this differ from the line number in a text
                // editor.
                throw Error(text(Texts::tr("报告第 %1 行的列数不符：%2"), i + 1, path_utf8(path)));
            }
            rows.push_back(std::move(own[i]));
        }
    }
    CsvReport merged = CsvReport::create(folder, report_stamp(), "_合并");
    try {
        for (const auto& row : rows) {
            merged.write_row(row);
        }
    } catch (...) {
        // Closed before it is removed, because Windows does not normally delete a file that is
        // still open. The error code keeps a failed removal from replacing the exception that is
        // passed on.
        merged.close();
        std::error_code ec;
        std::filesystem::remove(merged.path(), ec);
        throw;
    }
    result.merged = merged.path();
    return result;
}

} // namespace tessvane
