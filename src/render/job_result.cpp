/*
 * Carries the outcome of a job between a JobResult, its JSON form and the file that holds it. The
 * builders fill the fields that belong to their status, to_json writes only those, and
 * job_result_from_json requires them again when reading. Malformed records end as Error with a
 * readable message, and failures to open or write the file go through throw_system_error.
 */
#include "render/job_result.h"

#include "base/errors.h"
#include "base/texts.h"

#include <cerrno>
#include <fstream>
#include <limits>
#include <sstream>

namespace tessvane {

// These words are part of the record format. Reading compares against the same function, so
// changing one makes records written earlier unreadable.
const char* status_name(JobStatus status) {
    switch (status) {
    case JobStatus::Success:
        return "success";
    case JobStatus::Cancelled:
        return "cancelled";
    case JobStatus::Failed:
        return "failed";
    }
    return "";
}

JobResult success_result(std::vector<std::string> outputs, std::int64_t count, std::int64_t pages,
                         std::int64_t width, std::int64_t height, std::string method,
                         std::int64_t next_serial) {
    JobResult r;
    r.status = JobStatus::Success;
    r.outputs = std::move(outputs);
    r.count = count;
    r.pages = pages;
    r.width = width;
    r.height = height;
    r.method = std::move(method);
    r.next_serial = next_serial;
    return r;
}

JobResult cancelled_result() {
    JobResult r;
    r.status = JobStatus::Cancelled;
    r.error = text(Texts::tr("用户停止了当前文档"));
    return r;
}

JobResult failed_result(std::string error, std::string method) {
    JobResult r;
    r.status = JobStatus::Failed;
    r.error = std::move(error);
    r.method = std::move(method);
    return r;
}

nlohmann::ordered_json to_json(const JobResult& r) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["status"] = status_name(r.status);
    if (r.status == JobStatus::Success) {
        j["outputs"] = r.outputs;
        j["count"] = r.count;
        j["pages"] = r.pages;
        j["width"] = r.width;
        j["height"] = r.height;
        j["method"] = r.method;
        j["next_serial"] = r.next_serial;
    } else if (r.status == JobStatus::Cancelled) {
        j["error"] = r.error;
    } else {
        j["error"] = r.error;
        // The method is optional in a failed record and is never written to a cancelled one.
        if (r.with_method) {
            j["method"] = r.method;
        }
    }
    return j;
}

namespace {

// A count of the record: a JSON integer from 0 to the largest 64-bit integer. Reals and numbers
// beyond the range are refused rather than converted.
std::int64_t count_field(const nlohmann::ordered_json& j, const char* key) {
    const auto& value = j.at(key);
    const bool whole =
        value.is_number_integer() &&
        (value.is_number_unsigned()
             ? value.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             : value.get<std::int64_t>() >= 0);
    if (!whole) {
        throw Error(text(Texts::tr("结果记录无效：%1 不是有效的非负整数。"), key));
    }
    return value.get<std::int64_t>();
}

} // namespace

JobResult job_result_from_json(const nlohmann::ordered_json& j) {
    try {
        JobResult r;
        const std::string status = j.at("status").get<std::string>();
        if (status == status_name(JobStatus::Success)) {
            r.status = JobStatus::Success;
            r.outputs = j.at("outputs").get<std::vector<std::string>>();
            r.count = count_field(j, "count");
            r.pages = count_field(j, "pages");
            r.width = count_field(j, "width");
            r.height = count_field(j, "height");
            r.method = j.at("method").get<std::string>();
            r.next_serial = count_field(j, "next_serial");
        } else if (status == status_name(JobStatus::Cancelled) ||
                   status == status_name(JobStatus::Failed)) {
            r.status = status == status_name(JobStatus::Cancelled) ? JobStatus::Cancelled
                                                                   : JobStatus::Failed;
            r.error = j.at("error").get<std::string>();
            // Remembered so that to_json writes a failed record with or without the key, just as
            // it was read.
            r.with_method = j.contains("method");
            if (r.with_method) {
                r.method = j.at("method").get<std::string>();
            }
        } else {
            throw Error(text(Texts::tr("未知的结果状态：%1"), status));
        }
        return r;
    } catch (const nlohmann::json::exception& e) {
        // A missing key or a value of the wrong type throws a JSON exception, which becomes an
        // Error here. The Errors thrown above pass through unchanged.
        throw Error(text(Texts::tr("结果记录无效：%1"), e.what()));
    }
}

void write_result_file(const std::filesystem::path& path, const JobResult& result) {
    // Written on one line. Messages may contain bytes that are not valid UTF-8, on which dump()
    // would throw by default; the replace handler substitutes them, so the record can still be
    // written.
    const std::string text =
        to_json(result).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check, because buffered data may reach the disk only now and a full disk
    // would show up no earlier.
    out.close();
    if (!out) {
        // Saved first, since building the message may change errno.
        const int error_number = errno;
        // The local variable named text hides the function, so the call has to be qualified.
        throw_system_error(tessvane::text(Texts::tr("写入 %1"), path.string()), error_number);
    }
}

JobResult read_result_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error_number = errno;
        throw_system_error(text(Texts::tr("读取 %1"), path.string()), error_number);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, malformed input, including an empty file, gives a discarded
    // value that is tested next.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded()) {
        throw Error(text(Texts::tr("结果记录无效。")));
    }
    return job_result_from_json(j);
}

} // namespace tessvane
