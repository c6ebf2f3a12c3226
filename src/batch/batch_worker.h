#pragma once
// One batch run on its own thread: the inputs, the stop flag, the state record the window
// polls, and a bounded log of messages.

#include "batch/batch_state.h"
#include "batch/shard.h"
#include "model/limits.h"
#include "model/options.h"

#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessvane {

struct JobResult;

// One log entry: local time "HH:MM:SS", level, text on one line.
struct Message {
    std::string time;
    std::string level;
    std::string text;
};

struct Snapshot {
    BatchState state;
    std::vector<Message> messages;
};

class BatchWorker : public QThread {
public:
    static constexpr std::size_t message_capacity = 1000;

    // `paths`: absolute source files and folders without duplicates; `output`: the absolute
    // destination folder.
    BatchWorker(std::vector<std::string> paths, std::string output, Options options,
                QObject* parent = nullptr);
    ~BatchWorker() override;

    const std::vector<std::string> paths;
    const std::string output;
    const Options options;

    // Sets the stop flag, then the phase Stopping. Called from the interface thread.
    void stop();
    bool stop_requested() const noexcept { return stop_event_.load(); }
    // Throws Cancelled (without a message) once stop() was called.
    void check() const;

    // Sets the given fields of the state record in one step.
    void update(StateUpdate values);
    // Appends one message; CR and LF become blanks. A full log drops its oldest entry.
    void log(const std::string& text, const std::string& level = "INFO");
    // A copy of the state record and every pending message (each handed out once).
    Snapshot snapshot();

    // Called on the worker's thread with each document's source and outcome record, after the
    // batch loop has handled it. Set before start(); used by tools that print outcomes.
    std::function<void(const std::string& source, const JobResult& result)> on_outcome;
    // The program and leading arguments that start a document-job child; the job's own
    // arguments follow. Empty: this program itself with the child marker.
    std::vector<std::string> child_command;
    // The memory ceiling of each document-job child in bytes (0: none); see limits.h.
    std::uint64_t memory_limit = limits::job_memory_limit;
    // The part of the batch this run converts (shard.h): every source is scanned, and only the
    // documents of this shard are converted, counted in `total` and reported. Set before start().
    Shard shard;
    // Destination folders already cleared of killed batches' staging folders (worker thread).
    std::set<std::string> swept_outputs;
    // Whether documents that the newest report of this shard (or of a whole batch) in the
    // destination records as converted, with all their images still there, are skipped and
    // reported as skipped instead of being converted again (resume.h). Set before start().
    bool resume = false;
    // Called on the worker's thread with the source of each document skipped that way.
    std::function<void(const std::string& source)> on_skip;
    // Chosen sources that could not be taken (missing, neither file nor folder, a folder that
    // cannot be read) and why: each becomes a failed row of the report (worker thread).
    std::vector<std::pair<std::string, std::string>> refused_sources;

protected:
    void run() override;

private:
    std::atomic<bool> stop_event_{false};
    std::mutex lock_;
    std::deque<Message> messages_;
    BatchState state_;
};

// "HH:MM:SS" of the local time now.
std::string time_of_day_text();

} // namespace tessvane
