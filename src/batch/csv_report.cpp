/*
 * Writes a batch's results as CSV rows through a C file handle that exactly one CsvReport owns.
 * create() finds a free name, then puts down the byte-order mark and the titles before handing the
 * report out. After that write() turns a job result into texts, guards those that a spreadsheet
 * might take for formulas, and passes them to write_row(), which quotes, joins and flushes them.
 * Rows can be written until close() or a move gives up the handle.
 */
#include "batch/csv_report.h"

#include "base/errors.h"
#include "base/texts.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "render/job_result.h"

#include <QDateTime>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <utility>

namespace tessvane {

// Text without special characters comes back unchanged; otherwise 5" disk, old becomes "5"" disk,
// old".
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

// Spreadsheet programs evaluate cells with these first characters, so "-1+2" becomes "'-1+2". This
// has to run before csv_field(), so that the apostrophe lands inside the quotes.
std::string formula_guard(const std::string& text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) {
        return "'" + text;
    }
    return text;
}

std::string status_word(JobStatus status) {
    switch (status) {
    case JobStatus::Success:
        return "成功";
    case JobStatus::Cancelled:
        return "停止";
    // Falls to the return below the switch, so a value outside the enumeration also reads as
    // failed.
    case JobStatus::Failed:
        break;
    }
    return "失败";
}

std::string report_stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString();
}

const std::vector<std::string>& report_columns() {
    static const std::vector<std::string> columns = {
        "源文件", "状态",     "输出目录", "输出文件（最多20项）", "图片数", "页数",
        "耗时秒", "转换引擎", "说明"};
    return columns;
}

std::string csv_line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += csv_field(fields[i]);
    }
    return line + "\r\n";
}

CsvReport CsvReport::create(const std::filesystem::path& folder, const std::string& stamp,
                            const std::string& tag) {
    for (int n = 1;; ++n) {
        const std::string name =
            "转换报告_" + stamp + tag + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".csv";
        const auto path = folder / utf8_path(name);
        std::FILE* file = create_exclusive(path);
        if (file == nullptr) {
            // Only a taken name moves on to the next number. Any other error would repeat for each
            // name and keep the loop from ending.
            if (errno == EEXIST) {
                continue;
            }
            // Saved first, because building the message may change errno.
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法创建报告 %1"), path_utf8(path)), error_number);
        }
        CsvReport report(file, path);
        try {
            if (std::fputs("\xEF\xBB\xBF", file) < 0) {
                throw_system_error(text(Texts::tr("写入报告 %1"), path_utf8(path)), errno);
            }
            report.write_row(report_columns());
        } catch (...) {
            // A report that could not even take its header (a full disk) is not left empty.
            report.close();
            // The file is closed by now, as Windows does not normally delete an open one. The
            // error_code form keeps a failed removal from replacing the exception being rethrown.
            std::error_code ec;
            std::filesystem::remove(path, ec);
            throw;
        }
        return report;
    }
}

// The source is left with a null handle, so its destructor does not close the file a second time.
CsvReport::CsvReport(CsvReport&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

CsvReport::~CsvReport() {
    close();
}

void CsvReport::close() noexcept {
    if (file_ != nullptr) {
        flush_to_disk(file_); // a power cut after the batch keeps every row it reported
        std::fclose(file_);
        file_ = nullptr;
    }
}

void CsvReport::write_row(const std::vector<std::string>& fields) {
    const std::string line = csv_line(fields);
    // Buffered output may meet a full disk only when flushed, so both results count.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        const int error_number = errno;
        throw_system_error(text(Texts::tr("写入报告 %1"), path_utf8(path_)), error_number);
    }
}

void CsvReport::write(const std::string& source, const std::string& output_folder,
                      const JobResult& result, double seconds) {
    std::string outputs;
    for (const auto& p : result.outputs) {
        if (!outputs.empty()) {
            outputs += " | ";
        }
        outputs += p;
    }
    char duration[32];
    // to_chars ignores the locale, so 2.5 gives "2.50" with a point everywhere, and it adds no
    // terminator itself.
    const auto end =
        std::to_chars(duration, duration + sizeof duration, seconds, std::chars_format::fixed, 2);
    *end.ptr = '\0';
    // The order must match report_columns(), since nothing ties a value to its title but its
    // position.
    write_row({formula_guard(source), formula_guard(status_word(result.status)),
               formula_guard(output_folder), formula_guard(outputs), std::to_string(result.count),
               std::to_string(result.pages), formula_guard(duration), formula_guard(result.method),
               formula_guard(result.error)});
}

} // namespace tessvane
