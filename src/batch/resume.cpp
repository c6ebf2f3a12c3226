/*
 * Decides which documents a repeated batch may leave out, going by the rows of its newest report
 * and the images on disk. finished_documents finds and parses the report, undoes the formula guard
 * on the fields it interprets, and rebuilds the full list of image paths from the shortened one in
 * the row. Whatever is in doubt leaves the document out of the result, so that it is converted
 * again.
 */
#include "batch/resume.h"

#include "batch/csv_report.h"
#include "batch/report_merge.h"
#include "batch/shard.h"
#include "platform/utf8_path.h"
#include "render/job_result.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tessvane {

namespace {

// The report writes text that a spreadsheet would take for a formula with an apostrophe first.
std::string unguarded(const std::string& field) {
    // "'=a.docx" becomes "=a.docx", while "'a.docx" keeps its apostrophe because no formula
    // character follows.
    if (field.size() > 1 && field[0] == '\'' &&
        (field[1] == '=' || field[1] == '+' || field[1] == '-' || field[1] == '@')) {
        return field.substr(1);
    }
    return field;
}

std::vector<std::string> split_outputs(const std::string& text) {
    std::vector<std::string> paths;
    const std::string separator = " | ";
    // "a.png | b.png" gives two paths. Empty text gives none, rather than one empty path.
    for (std::size_t at = 0; !text.empty() && at <= text.size();) {
        const std::size_t end = text.find(separator, at);
        paths.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            break;
        }
        at = end + separator.size();
    }
    return paths;
}

// The paths of all `count` images of a document whose first (up to 20) are `listed`: the rest
// follow the part numbering of the first, "…_001.png" to "…_025.png".
std::vector<std::string> all_images(const std::vector<std::string>& listed, std::int64_t count) {
    std::vector<std::string> images = listed;
    if (count <= static_cast<std::int64_t>(listed.size()) || listed.empty()) {
        return images;
    }
    const std::string& first = listed.front();
    const std::size_t dot = first.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : first.substr(dot);
    const std::string stem = first.substr(0, first.size() - extension.size());
    if (!stem.ends_with("_001")) {
        // The empty list cannot match a positive image count, so the caller passes the document
        // over.
        return {}; // not the numbering of parts: cannot be checked
    }
    // Drops the digits and keeps the underscore. With 25 images and 20 listed, the loop adds
    // "…_021.png" to "…_025.png"; from part 1000 on the number simply grows wider.
    const std::string base = stem.substr(0, stem.size() - 3);
    for (std::int64_t part = static_cast<std::int64_t>(listed.size()) + 1; part <= count; ++part) {
        char number[32];
        std::snprintf(number, sizeof number, "%03lld", static_cast<long long>(part));
        images.push_back(base + number + extension);
    }
    return images;
}

} // namespace

std::map<std::string, FinishedDocument> finished_documents(const std::filesystem::path& destination,
                                                           const Shard& shard) noexcept {
    std::map<std::string, FinishedDocument> finished;
    try {
        const auto report = newest_report(destination, shard.index, shard.count);
        if (!report) {
            return finished;
        }
        std::ifstream in(*report, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto rows = parse_csv(text.str());
        // A report that could not be read gives empty text and so no rows, and ends here as well.
        if (rows.empty() || rows.front() != report_columns()) {
            return finished;
        }
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& row = rows[i];
            if (row.size() != report_columns().size()) {
                continue;
            }
            const std::string status = unguarded(row[1]);
            // Skipped documents count as finished too, so a batch can be resumed from the report
            // of a run that was itself resumed.
            if (status != status_word(JobStatus::Success) && status != skipped_status_word) {
                continue;
            }
            // Stays 0 when the field is not a number, which the check below rejects.
            std::int64_t count = 0;
            std::from_chars(row[4].data(), row[4].data() + row[4].size(), count);
            const auto images = all_images(split_outputs(unguarded(row[3])), count);
            if (count <= 0 || static_cast<std::int64_t>(images.size()) != count) {
                continue;
            }
            bool all_there = true;
            for (const auto& image : images) {
                std::error_code ec;
                // The error code form does not throw on a file system error but returns false, so
                // such an image counts as gone.
                all_there = all_there && std::filesystem::is_regular_file(utf8_path(image), ec);
            }
            if (all_there) {
                // The key is the plain source path, while the row keeps its guarded fields. If a
                // source appears twice, the later qualifying row wins.
                finished[unguarded(row[0])] = FinishedDocument{row, count};
            }
        }
    } catch (...) {
        // A failure midway gives no documents at all rather than a part of them.
        finished.clear();
    }
    return finished;
}

} // namespace tessvane
