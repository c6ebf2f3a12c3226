/*
 * Runs one batch through BatchWorker with real child processes and gathers what it reports, then
 * reads back the CSV it wrote. The calling thread polls until the worker is finished, adding
 * messages from snapshots as it goes, while outcomes arrive through a callback. The checks on the
 * report are gtest expectations, so a malformed report fails the calling test without an
 * exception.
 */
#include "support/batch_run.h"

#include "batch/child_entry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace tessvane::test {

std::string BatchRun::log_text() const {
    std::string all;
    for (const auto& m : messages) {
        all += m.level + " " + m.text + "\n";
    }
    return all;
}

BatchRun run_batch_in(const TestDir& dir, std::vector<std::string> paths, const Options& o,
                      double stop_after) {
    std::filesystem::create_directories(dir / "temp");
    ::setenv("TMPDIR", (dir / "temp").c_str(), 1);
    BatchWorker worker(std::move(paths), (dir / "out").string(), o);
    worker.child_command = {TESSVANE_BATCH_EXE, document_job_marker};
    BatchRun run;
    std::mutex guard;
    worker.on_outcome = [&](const std::string& source, const JobResult& r) {
        std::lock_guard lock(guard);
        run.outcomes.emplace_back(source, r);
    };
    const double stop_at = stop_after;
    worker.start();
    const auto started = std::chrono::steady_clock::now();
    bool stopped = false;
    while (!worker.wait(50)) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (stop_at > 0 && !stopped && elapsed > stop_at) {
            worker.stop();
            stopped = true;
        }
        auto snap = worker.snapshot();
        run.messages.insert(run.messages.end(), snap.messages.begin(), snap.messages.end());
    }
    // Taken after the wait has ended, so it picks up messages logged since the loop's last
    // snapshot.
    run.last = worker.snapshot();
    run.messages.insert(run.messages.end(), run.last.messages.begin(), run.last.messages.end());
    ::unsetenv("TMPDIR");
    return run;
}

std::vector<std::string> report_lines(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
    std::vector<std::string> lines;
    // Rows start after the three bytes of the mark. With "a,b" and "c" as rows, the ends are found
    // at 6 and 9, and `at` finishes at 11, the file's size; an unterminated last row would leave
    // it short.
    std::size_t at = 3;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(at, text.size()) << "every row ends with CR LF";
    return lines;
}

} // namespace tessvane::test
