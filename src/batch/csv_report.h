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
    // Creates "转换报告_<stamp>.csv" in `folder` exclusively, or "_2", "_3", … when the name is
    // taken, and writes the header row. Throws SystemError on any other failure.
    static CsvReport create(const std::filesystem::path& folder, const std::string& stamp);
    CsvReport(CsvReport&& other) noexcept;
    CsvReport& operator=(CsvReport&&) = delete;
    CsvReport(const CsvReport&) = delete;
    ~CsvReport();

    const std::filesystem::path& path() const { return path_; }
    // Writes one document's row and flushes it.
    void write(const std::string& source, const std::string& output_folder, const JobResult& result,
               double seconds);
    void close() noexcept;

private:
    CsvReport(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}
    void write_row(const std::vector<std::string>& fields);
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

// One CSV field: quoted when it holds a comma, quote, CR or LF, quotes doubled.
std::string csv_field(const std::string& text);
// Puts an apostrophe in front of text that begins with =, +, - or @.
std::string formula_guard(const std::string& text);
// The status word of the report: 成功, 失败 or 停止.
std::string status_word(JobStatus status);
// Local time "%Y%m%d_%H%M%S".
std::string report_stamp();

} // namespace tessvane
