#include "batch/report_merge.h"

#include "base/errors.h"
#include "base/texts.h"
#include "batch/csv_report.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <charconv>
#include <fstream>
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
    if (ec != std::errc() || ptr == text.data()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return value;
}

struct ShardName {
    int count = 0;
    int index = 0;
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
    std::string_view rest = name.substr(marker + shard_marker.size());
    rest.remove_suffix(4); // ".csv"
    ShardName shard;
    const auto index = take_number(rest);
    if (!index || !rest.starts_with("of")) {
        return std::nullopt;
    }
    rest.remove_prefix(2);
    const auto count = take_number(rest);
    if (!count) {
        return std::nullopt;
    }
    if (!rest.empty()) { // the number CsvReport::create adds when a name is taken
        if (!rest.starts_with("_")) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        if (!take_number(rest) || !rest.empty()) {
            return std::nullopt;
        }
    }
    return ShardName{*count, *index};
}

std::string read_all(const std::filesystem::path& path) {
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
    const auto end_row = [&] {
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
        after_quote = false;
    };
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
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
            i += c == '\r' ? 1 : 0;
            end_row();
        } else if (after_quote) {
            throw Error(tessvane::text(Texts::tr("报告的引号后有多余的字符")));
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else {
            field += c;
        }
    }
    if (quoted) {
        throw Error(tessvane::text(Texts::tr("报告中的引号没有结束")));
    }
    if (!field.empty() || !row.empty() || after_quote) {
        end_row(); // a last row without a line end
    }
    return rows;
}

std::vector<std::filesystem::path> shard_reports(const std::filesystem::path& folder) {
    std::vector<std::tuple<int, int, std::string, std::filesystem::path>> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = path_utf8(it->path().filename());
        const auto shard = shard_of_report(name);
        std::error_code type_ec;
        if (shard && it->is_regular_file(type_ec)) {
            found.emplace_back(shard->count, shard->index, name, it->path());
        }
    }
    if (ec) {
        throw_system_error(text(Texts::tr("无法读取文件夹 %1"), path_utf8(folder)), ec.value());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (auto& entry : found) {
        paths.push_back(std::move(std::get<3>(entry)));
    }
    return paths;
}

std::optional<std::filesystem::path> merge_shard_reports(const std::filesystem::path& folder) {
    const std::vector<std::filesystem::path> reports = shard_reports(folder);
    if (reports.empty()) {
        return std::nullopt;
    }
    // Every report is read and checked before the merged one is created.
    std::vector<std::vector<std::string>> rows;
    for (const auto& path : reports) {
        std::vector<std::vector<std::string>> own;
        try {
            own = parse_csv(read_all(path));
        } catch (const Error& e) {
            throw Error(text(Texts::tr("%1：%2"), path_utf8(path), e.what()));
        }
        if (own.empty() || own.front() != report_columns()) {
            throw Error(text(Texts::tr("不是本程序的转换报告（表头不符）：%1"), path_utf8(path)));
        }
        for (std::size_t i = 1; i < own.size(); ++i) {
            if (own[i].size() != report_columns().size()) {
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
        merged.close();
        std::error_code ec;
        std::filesystem::remove(merged.path(), ec);
        throw;
    }
    return merged.path();
}

} // namespace tessvane
