#pragma once
// The outcome record of one document job ("result.json" in the work directory).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessvane {

enum class JobStatus { Success, Cancelled, Failed };

// The status as the record file writes it: "success", "cancelled" or "failed".
const char* status_name(JobStatus status);

struct JobResult {
    JobStatus status = JobStatus::Failed;
    std::vector<std::string> outputs; // success: first 20 final paths
    std::int64_t count = 0;
    std::int64_t pages = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string method;
    std::int64_t next_serial = 0;
    std::string error;       // cancelled and failed
    bool with_method = true; // failed: false for records without a "method" key
};

JobResult success_result(std::vector<std::string> outputs, std::int64_t count, std::int64_t pages,
                         std::int64_t width, std::int64_t height, std::string method,
                         std::int64_t next_serial);
JobResult cancelled_result();
JobResult failed_result(std::string error, std::string method);

// The record's keys in their fixed order for its status.
nlohmann::ordered_json to_json(const JobResult& result);
// Reads a record; fails (Error) when the object is not a valid record.
JobResult job_result_from_json(const nlohmann::ordered_json& object);

// Writes the record as UTF-8 JSON (non-ASCII unescaped), replacing an earlier file.
void write_result_file(const std::filesystem::path& path, const JobResult& result);
// Reads a record file; fails (Error) when it cannot be read or parsed.
JobResult read_result_file(const std::filesystem::path& path);

} // namespace tessvane
