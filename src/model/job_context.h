#pragma once
// The per-document job context: options, stop test, progress and log events, engine runner.
// Lives in the job's process for one document; used by one thread.

#include "model/events.h"
#include "model/office_connection.h"
#include "model/options.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane {

class JobContext {
public:
    // `cancel` and `events` must outlive the context.
    JobContext(Options options, const CancelSignal& cancel, EventChannel& events,
               std::filesystem::path work);

    Options options;
    std::filesystem::path work; // private scratch folder of the job
    double last_progress = 0.0; // monotonic seconds of the last progress event sent
    std::string method;         // how the document was prepared and rendered
    OfficeConnection office;    // the batch's running LibreOffice, if any

    // Throws Cancelled ("已停止") when the cancel event is set. Cheap.
    void check() const;
    bool cancelled() const noexcept { return cancel_.is_set(); }

    // Puts the event into the channel without waiting; a full channel drops it.
    void send(const Event& event) noexcept;
    void log(const std::string& text, const std::string& level = "INFO") noexcept;
    // Sends at most one unforced progress event per 0.15 s; fraction clamped to [0, 0.99].
    void progress(double fraction, const std::string& text, bool force = false) noexcept;

    // The engine's folder for temporary files that command() creates and names: work/"tmp",
    // absolute, so that what a stopped or killed engine leaves there goes with the work folder.
    std::filesystem::path engine_temp_folder() const;

    // Runs args[0] with args[1..] (no shell) until it ends, under stop control, with stdin from
    // the null device, stdout+stderr in work/"engine.log" and, unless `own_temp_folder` is
    // false, engine_temp_folder() as its folder for temporary files. Fails with Cancelled on a stop
    // and with "转换引擎未生成有效文档。" plus the log's tail when the program exits with a status
    // other than 0 or `expected` (if not empty) is not a regular file afterwards; the shell's
    // complaints about the lines of args[0], when that is a launcher script, are left out of the
    // tail unless they are all it holds.
    void command(const std::vector<std::string>& args, const std::filesystem::path& expected = {},
                 bool own_temp_folder = true);

private:
    const CancelSignal& cancel_;
    EventChannel& events_;
};

// Monotonic clock in seconds.
double monotonic_seconds() noexcept;

} // namespace tessvane
