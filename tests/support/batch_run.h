#pragma once
// A whole batch on the worker's thread with real document children, and the report it wrote.

#include "batch/batch_worker.h"
#include "model/options.h"
#include "render/job_result.h"
#include "support/test_dir.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessvane::test {

struct BatchRun {
    Snapshot last;
    std::vector<Message> messages;
    std::vector<std::pair<std::string, JobResult>> outcomes;
    // Every message as "<level> <text>\n".
    std::string log_text() const;
};

// Runs a batch with its workspace in dir/"temp" and its output in dir/"out"; `stop_after` > 0
// stops it after that many seconds.
BatchRun run_batch_in(const TestDir& dir, std::vector<std::string> paths, const Options& o,
                      double stop_after = 0);

// Rows of a CSV report without the byte-order mark and the CR LF ends, which it checks (no
// quoted line breaks in these tests).
std::vector<std::string> report_lines(const std::filesystem::path& path);

} // namespace tessvane::test
