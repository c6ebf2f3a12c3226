#pragma once
// The CSV report of a batch: UTF-8 with a byte-order mark, CRLF rows, one row per document,
// each flushed to disk as soon as it is written.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tessvane {

struct JobResult;
enum class JobStatus;

class CsvReport {
public:
    // Creates "转换报告_<stamp><tag>.csv" in `folder` exclusively, or "_2", "_3", … before
    // ".csv" when the name is taken, and writes the header row. `tag` names the shard of a
    // sharded batch ("_分片2of16", shard.h) and is empty otherwise. Throws SystemError on any
    // other failure.
    static CsvReport create(const std::filesystem::path& folder, const std::string& stamp,
                            const std::string& tag = std::string());
    CsvReport(CsvReport&& other) noexcept;
    CsvReport& operator=(CsvReport&&) = delete;
    CsvReport(const CsvReport&) = delete;
    ~CsvReport();

    const std::filesystem::path& path() const { return path_; }
    // Writes one document's row and flushes it.
    void write(const std::string& source, const std::string& output_folder, const JobResult& result,
               double seconds);
    // Writes one row of fields as they are and flushes it.
    void write_row(const std::vector<std::string>& fields);
    void close() noexcept;

private:
    CsvReport(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

// The column titles of the report, in order.
const std::vector<std::string>& report_columns();
// One row as the report writes it, fields joined by commas and ended by CRLF.
std::string csv_line(const std::vector<std::string>& fields);
// One CSV field: quoted when it holds a comma, quote, CR or LF, quotes doubled.
std::string csv_field(const std::string& text);
// Puts an apostrophe in front of text that begins with =, +, - or @.
std::string formula_guard(const std::string& text);
// The status word of the report: 成功, 失败 or 停止.
std::string status_word(JobStatus status);
// Local time "%Y%m%d_%H%M%S".
std::string report_stamp();

} // namespace tessvane
