/*
 * Runs one document in a child process, pumps its events until it exits or has to be ended, and
 * turns what it leaves behind into a JobResult. Options go in through a pipe, events and the
 * cancel request pass over the job channel, and the outcome comes back as result.json in a
 * temporary work folder. Images are staged in a folder inside the destination, guarded by a lock.
 * The closing order matters: the record is read first, then clean_up ends the processes and
 * settles an unfinished publication, then the lock is released, and the two folders are removed
 * last.
 */
#include "batch/supervisor.h"

#include "base/errors.h"
#include "base/texts.h"
#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "batch/job_channel.h"
#include "batch/leftovers.h"
#include "batch/office_instance.h"
#include "model/job_context.h"
#include "model/options_json.h"
#include "platform/job_object.h"
#include "platform/owner_lock.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"
#include "render/publication_record.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace tessvane {

namespace {

// All three are in seconds. The first bounds how late a stop request or the time limit is noticed,
// the second is how long a child may take to obey the cancel request, and the third applies to
// each wait for its exit.
constexpr double pump_pause = 0.08;
constexpr double stop_grace = 2.0;
constexpr double exit_wait = 3.0;

// The first cause wins: once this leaves None neither check changes it, so a stop that arrives
// after the time limit is still reported as the time limit.
enum class Interruption { None, Cancelled, Timeout };

void relay(BatchWorker& worker, const std::string& name, const Event& event, EngineGroups& groups,
           WindowsJob& job) {
    switch (event.kind) {
    case EventKind::Log:
        worker.log(event.text, event.level.empty() ? "INFO" : event.level);
        break;
    case EventKind::Progress:
        worker.update({.fraction = event.fraction, .current = name + " · " + event.text});
        break;
    // An engine the child started is registered with both holders, because the forced stop and
    // clean_up close both.
    case EventKind::Pid:
        job.own(event.pid);
        groups.own(event.pid);
        break;
    }
}

// The record in work/"result.json", or nullopt when there is none. Invalid JSON throws with
// the reader's own text.
std::optional<nlohmann::ordered_json> read_record(const std::filesystem::path& work) {
    const auto path = work / "result.json";
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined counts as no record instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::ordered_json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        throw Error(e.what());
    }
}

} // namespace

JobResult stop_record() {
    JobResult r;
    r.status = JobStatus::Cancelled;
    r.error = text(Texts::tr("已停止当前文档"));
    return r;
}

JobResult time_limit_record(int timeout) {
    JobResult r = failed_result(
        text(Texts::tr("超过单文件时限 %1 秒，可提高时限或设为 0 后重试。"), timeout), "");
    r.with_method = false;
    return r;
}

// `code` is -1 when the child has no exit code to give, for instance because it still had not
// exited after being killed.
JobResult abnormal_exit_record(int code) {
    JobResult r = failed_result(
        text(Texts::tr("文档转换进程异常退出（代码 %1），可能是文档损坏或资源不足。"), code), "");
    r.with_method = false;
    return r;
}

JobResult run_one(BatchWorker& worker, const std::string& source, const std::string& output,
                  const std::string& workspace, int starting_serial, OfficeInstance* office) {
    const Options& options = worker.options;
    const std::string name = path_utf8(utf8_path(source).filename());
    std::filesystem::create_directories(utf8_path(output));

    JobChannel channel = JobChannel::create();
    TempDir work(utf8_path(workspace), "tessvane-job-");
    const LeftoverLog log_leftover = [&](const std::string& message, const std::string& level) {
        worker.log(message, level);
    };
    // insert() reports true only the first time this batch meets the output folder, so the sweep
    // runs once per folder, and before this document's own stage exists there.
    if (worker.swept_outputs.insert(output).second) {
        remove_abandoned_stages(utf8_path(output), log_leftover);
    }
    std::optional<TempDir> stage;
    stage.emplace(utf8_path(output), ".tessvane-");
    // Held in an optional so that it can be released before the stage is removed. On an early
    // return or a throw the same order holds, as locals are destroyed in reverse.
    std::optional<OwnerLock> stage_lock(std::in_place, stage->path());
    {
        // Lets a later batch that finds this workspace abandoned finish the publication too.
        std::ofstream note(work.path() / stage_note_name, std::ios::binary);
        note << path_utf8(stage->path());
    }
    OfficeConnection connection;
    if (office != nullptr) {
        try {
            connection = office->connection_for(
                source, options, [&] { worker.check(); },
                [&] {
                    worker.update({.current = text(Texts::tr("%1 · LibreOffice 正在启动"), name)});
                });
        } catch (const Cancelled&) {
            return stop_record(); // stopped while LibreOffice was starting for this document
        }
    }
    Pipe options_pipe = Pipe::create();

    std::vector<std::string> args = worker.child_command;
    if (args.empty()) {
        args = {current_executable(), document_job_marker};
    }
    // The order is a contract with the child, which gets these by position. A serial below 1 is
    // passed as 1. The LibreOffice pair comes last, so the seven positions here are the same with
    // or without it.
    args.insert(args.end(),
                {source, output, path_utf8(stage->path()), path_utf8(work.path()),
                 std::to_string(std::max(1, starting_serial)),
                 std::to_string(options_pipe.read_end()), std::to_string(channel.handle())});
    if (!connection.empty()) {
        args.insert(args.end(), {connection.python, connection.address});
    }
    ProcessOptions launch;
    launch.args = std::move(args);
    launch.output = work.path() / "child.log";
    // The two numbers passed as arguments mean something in the child only because these handles
    // are inherited.
    launch.inherit = {options_pipe.read_end(), channel.handle()};
    launch.detached = true;
    launch.end_with_parent = true; // a killed batch never leaves its document child running
    launch.address_space_limit = worker.memory_limit;

    Process child;
    std::optional<WindowsJob> job;
    EngineGroups groups;
    std::optional<nlohmann::ordered_json> record;
    bool succeeded = false;
    // Starting as true means an exception before the outcome is decided also ends LibreOffice in
    // clean_up.
    bool abnormal = true; // until the child's own record says otherwise

    // Runs on both the normal and the throwing path, so each step allows for a child or job that
    // never came to exist. The stage is judged only after the child has been ended or given up on,
    // since a running child could still be publishing.
    const auto clean_up = [&]() {
        // LibreOffice may still be busy with this document, or stuck in it.
        if (abnormal && !connection.empty()) {
            office->end();
        }
        if (job) {
            job->close();
        }
        groups.close();
        if (child.valid() && !child.poll()) {
            child.terminate();
            child.wait_for(exit_wait);
        }
        if (child.valid() && !child.close()) {
            worker.log(
                text(
                    Texts::tr("文档转换进程强制结束后 %1 秒仍未退出，已不再等待，继续下一个文档。"),
                    static_cast<int>(Process::reap_wait)),
                "WARN");
        }
        if (!succeeded) {
            // The record beside the images decides: a publication that completed before the
            // child could report it stays; one that did not is undone.
            const StageRecovery recovery = recover_stage(stage->path());
            if (recovery.outcome == StageOutcome::Kept && !recovery.targets.empty()) {
                worker.log(text(Texts::tr("%1：转换进程未报告结果，但图片已完整发布，予以保留：%2"),
                                name, path_utf8(recovery.targets.front())),
                           "WARN");
            }
        }
    };

    try {
        child = Process::start(launch);
        // With the parent's copy of the read end closed, writing to a child that has died fails
        // instead of blocking on a full pipe.
        options_pipe.close_read();
        job.emplace(child.pid(), worker.memory_limit);
        const double started = monotonic_seconds();
        try {
            // The replace handler substitutes invalid UTF-8 in an option, where the default would
            // throw.
            options_pipe.write_and_close(options_to_json(options).dump(
                -1, ' ', false, nlohmann::json::error_handler_t::replace));
        } catch (const SystemError&) {
            // The child ended before reading its options; its exit decides the outcome.
        }

        Interruption interrupted = Interruption::None;
        double stop_started = 0.0;
        while (!child.poll()) {
            for (const Event& event : channel.take(JobChannel::capacity)) {
                relay(worker, name, event, groups, *job);
            }
            // Tested before the time limit, so when both fall in one pass the document counts as
            // stopped.
            if (interrupted == Interruption::None && worker.stop_requested()) {
                interrupted = Interruption::Cancelled;
                channel.set_cancel();
                stop_started = monotonic_seconds();
            }
            // A timeout of 0 means no limit. With 60, the cancel request goes out just after 60
            // seconds and the forced end follows just after 62, if the child is still running.
            if (interrupted == Interruption::None && options.timeout != 0 &&
                monotonic_seconds() - started > options.timeout) {
                interrupted = Interruption::Timeout;
                channel.set_cancel();
                stop_started = monotonic_seconds();
            }
            if (interrupted != Interruption::None &&
                monotonic_seconds() - stop_started > stop_grace) {
                job->close();
                groups.close();
                child.terminate();
                break;
            }
            // The pause between passes; it ends early when the child exits.
            child.wait_for(pump_pause);
        }
        // Returns at once for a child that ended by itself; after a forced end it gives
        // terminate() up to 3 seconds before kill().
        if (!child.wait_for(exit_wait)) {
            child.kill();
            child.wait_for(exit_wait);
        }
        // What the child sent just before it ended (its last warnings, an engine it started)
        // is still in the ring: relay it once, in order, before the outcome.
        for (const Event& event : channel.take(JobChannel::capacity)) {
            relay(worker, name, event, groups, *job);
        }

        record = read_record(work.path());
        JobResult outcome;
        const bool has_record = record && record->is_object() && !record->empty();
        // Success outranks an interruption: a document that finished just as the stop or limit
        // struck keeps its result. Any other record gives way to the interruption, because a
        // failure then may merely be its effect.
        if (has_record && record->value("status", "") == status_name(JobStatus::Success)) {
            outcome = job_result_from_json(*record);
        } else if (interrupted == Interruption::Cancelled) {
            outcome = stop_record();
        } else if (interrupted == Interruption::Timeout) {
            outcome = time_limit_record(options.timeout);
        } else if (has_record) {
            outcome = job_result_from_json(*record);
        } else {
            outcome = abnormal_exit_record(child.exit_code().value_or(-1));
        }
        succeeded = outcome.status == JobStatus::Success;
        // A failure the child reported itself is not abnormal, so LibreOffice stays up for the
        // next document. An interrupted one is abnormal even when it succeeded.
        abnormal = interrupted != Interruption::None || !has_record;
        clean_up();
        stage_lock.reset();
        stage->remove_checked();
        work.remove_checked();
        return outcome;
    } catch (...) {
        // A second failure during clean-up is dropped so that the caller sees the original
        // exception.
        try {
            clean_up();
        } catch (...) {
        }
        throw;
    }
}

} // namespace tessvane
