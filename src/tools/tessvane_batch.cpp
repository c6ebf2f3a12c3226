// tessvane-batch: converts documents without a window, for scripts, benchmarks, tests and
// reviews.
//
//   tessvane-batch [OPTION...] [--shard K/N] -o DIR SOURCE...   (--help lists every option)
//   tessvane-batch --merge-reports DIR
//
// stdout: one JSON line per document (its result record plus "source"), then one JSON line with
// the batch state. stderr: log lines "HH:MM:SS LEVEL text"; on a terminal instead one progress
// line redrawn in place, with warnings and errors above it and the summary at the end; with
// --quiet only errors and the summary. The inputs pass the window's start checks before
// anything is scanned. Exit status: 0 when every document converted, 1 when any document failed
// or the batch ended abnormally, 2 for a usage or option error (nothing is started), 128 + the
// signal's number when SIGHUP, SIGINT or SIGTERM stopped the batch (129, 130, 143).

#include "base/errors.h"
#include "base/interface_translation.h"
#include "base/texts.h"
#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "batch/input_checks.h"
#include "batch/report_merge.h"
#include "batch/shard.h"
#include "model/options_json.h"
#include "platform/exit_signals.h"
#include "platform/utf8_path.h"
#include "render/job_result.h"
#include "tools/batch_arguments.h"
#include "tools/batch_progress.h"
#include "tools/batch_usage.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using namespace tessvane;

namespace {

std::atomic<int> g_signal{0}; // the signal that asked for a stop, 0 for none

extern "C" void on_signal(int signal) {
    g_signal.store(signal);
}

// The exit status of a batch that ran.
int exit_status(const BatchState& state, int signal) {
    if (state.phase == Phase::Stopped && signal != 0) {
        return 128 + signal;
    }
    if (state.phase == Phase::Failed || state.phase == Phase::Stopped || state.failed > 0) {
        return 1;
    }
    return 0;
}

std::string dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int usage(const std::string& message) {
    std::fprintf(stderr, "tessvane-batch: %s\n%s\n%s\n", message.c_str(),
                 text(Texts::tr("用法：%1"), usage_line()).c_str(),
                 text(Texts::tr("详见 tessvane-batch --help")).c_str());
    return 2;
}

// The width of the terminal that stderr writes to, or 0 when it writes to none.
int stderr_terminal_columns() {
#ifdef _WIN32
    return 0;
#else
    if (::isatty(STDERR_FILENO) == 0) {
        return 0;
    }
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
#endif
}

std::string message_line(const Message& m) {
    return m.time + " " + m.level + " " + m.text;
}

// The batch state as the last stdout line writes it.
nlohmann::ordered_json state_line(const BatchState& state) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["phase"] = phase_text(state.phase);
    line["total"] = state.total;
    line["done"] = state.done;
    line["success"] = state.success;
    line["failed"] = state.failed;
    line["images"] = state.images;
    line["report"] = state.report;
    line["elapsed"] = state.elapsed;
    return line;
}

// How stderr shows the batch: every log line (not a terminal), a progress line with warnings
// and errors above it (a terminal), or errors and the summary alone (--quiet).
class Display {
public:
    Display(bool quiet, int columns) : quiet_(quiet) {
        if (!quiet && columns > 0) {
            terminal_.emplace(stderr, columns);
        }
    }
    void show(const Snapshot& snapshot) {
        for (const Message& m : snapshot.messages) {
            if (terminal_) {
                if (m.level != "INFO") {
                    terminal_->message(message_line(m));
                }
            } else if (!quiet_ || m.level == "ERROR") {
                std::fprintf(stderr, "%s\n", message_line(m).c_str());
            }
        }
        if (terminal_) {
            terminal_->update(snapshot.state, seconds());
        }
        std::fflush(stderr);
    }
    void finish(const BatchState& state) {
        if (terminal_) {
            terminal_->finish(summary_line(state, seconds()));
        } else if (quiet_) {
            std::fprintf(stderr, "%s\n", summary_line(state, seconds()).c_str());
            std::fflush(stderr);
        }
    }

private:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    bool quiet_;
    std::optional<TerminalProgress> terminal_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// --merge-reports DIR: joins the shard reports in DIR and prints the merged report's path.
int merge_reports(const std::string& folder) {
    try {
        std::error_code ec;
        const MergeResult result = std::filesystem::is_directory(utf8_path(folder), ec)
                                       ? merge_shard_reports(utf8_path(folder))
                                       : MergeResult{};
        for (const std::string& warning : result.warnings) {
            std::fprintf(stderr, "tessvane-batch: %s\n", warning.c_str());
        }
        if (!result.merged) {
            std::fprintf(stderr, "tessvane-batch: %s\n",
                         text(Texts::tr("文件夹中没有分片报告：%1"), folder).c_str());
            return 2;
        }
        std::cout << path_utf8(*result.merged) << std::endl;
        // A shard without a report: what there is was merged, but the batch is not all there.
        return result.incomplete ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-batch: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const auto child = run_document_job_child(argc, argv)) {
        return *child;
    }
    // The language of the messages, the help and every document child of the batch.
    use_interface_language(language_from_environment());
    BatchRequest request;
    Options options;
    try {
        request = read_batch_arguments(std::vector<std::string>(argv + 1, argv + argc));
        if (request.action == BatchRequest::Action::Help) {
            std::fputs(help_text().c_str(), stdout);
            return 0;
        }
        if (request.action == BatchRequest::Action::MergeReports) {
            return merge_reports(request.merge_folder);
        }
        if (request.action == BatchRequest::Action::Version) {
            std::printf("%s\n", version_text().c_str());
            return 0;
        }
        options = request_options(request);
    } catch (const Error& e) {
        return usage(e.what());
    }
    if (request.output.empty() || request.sources.empty()) {
        return usage("--output and at least one SOURCE are required");
    }
    const std::string& output_text = request.output;
    const std::vector<std::string>& sources = request.sources;

    QCoreApplication app(argc, argv);
    // The window's start checks: sources absolute and each once, options that can start a batch,
    // a destination that can be written.
    auto checked = check_start(sources, output_text, options);
    if (const auto* failure = std::get_if<std::string>(&checked)) {
        return usage(*failure);
    }
    StartPlan& plan = std::get<StartPlan>(checked);
    // A closed terminal (SIGHUP) stops the batch as Ctrl-C and kill do, so that nothing is left.
    catch_stop_signals(on_signal);

    BatchWorker worker(std::move(plan.paths), plan.output, options);
    worker.shard = request.shard;
    worker.resume = request.resume;
    worker.on_skip = [](const std::string& source) {
        std::cout << dump(nlohmann::ordered_json{{"status", "skipped"}, {"source", source}})
                  << std::endl;
    };
    worker.on_outcome = [](const std::string& source, const JobResult& result) {
        nlohmann::ordered_json line = to_json(result);
        line["source"] = source;
        std::cout << dump(line) << std::endl;
    };
    Display display(request.quiet, stderr_terminal_columns());
    worker.start();
    bool stop_sent = false;
    while (!worker.wait(120)) {
        if (g_signal.load() != 0 && !stop_sent) {
            worker.stop();
            stop_sent = true;
        }
        display.show(worker.snapshot());
    }
    const Snapshot last = worker.snapshot();
    display.show(last);
    display.finish(last.state);
    std::cout << dump(state_line(last.state)) << std::endl;
    return exit_status(last.state, g_signal.load());
}
