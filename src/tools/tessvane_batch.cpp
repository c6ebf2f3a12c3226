// tessvane-batch: converts documents without a window, for benchmarks, tests and reviews.
//
//   tessvane-batch [--options JSON] --output DIR SOURCE...
//
// stderr: log lines "HH:MM:SS LEVEL text". stdout: one JSON line per document (its result
// record plus "source"), then one JSON line with the batch state. The inputs pass the window's
// start checks before anything is scanned. Exit status: 0 when every document converted, 1 when
// any document failed or the batch ended abnormally, 2 for a usage or option error (nothing is
// started), 128 + the signal's number when SIGHUP, SIGINT or SIGTERM stopped the batch (129,
// 130, 143).

#include "base/errors.h"
#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "batch/input_checks.h"
#include "batch/report_merge.h"
#include "batch/shard.h"
#include "model/options_json.h"
#include "platform/utf8_path.h"
#include "render/job_result.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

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
    std::fprintf(stderr,
                 "tessvane-batch: %s\nusage: tessvane-batch [--options JSON] --output DIR "
                 "SOURCE...\n"
                 "exit status: 0 every document converted, 1 a document failed, 2 a usage or "
                 "option error (nothing started), 129/130/143 stopped by SIGHUP/SIGINT/SIGTERM\n",
                 message.c_str());
    return 2;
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

void print_messages(const std::vector<Message>& messages) {
    for (const auto& m : messages) {
        std::fprintf(stderr, "%s %s %s\n", m.time.c_str(), m.level.c_str(), m.text.c_str());
    }
    std::fflush(stderr);
}

// --merge-reports DIR: joins the shard reports in DIR and prints the merged report's path.
int merge_reports(const std::string& folder) {
    try {
        std::error_code ec;
        const auto merged = std::filesystem::is_directory(utf8_path(folder), ec)
                                ? merge_shard_reports(utf8_path(folder))
                                : std::nullopt;
        if (!merged) {
            std::fprintf(stderr, "tessvane-batch: 文件夹中没有分片报告：%s\n", folder.c_str());
            return 2;
        }
        std::cout << path_utf8(*merged) << std::endl;
        return 0;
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
    nlohmann::ordered_json options_json = nlohmann::ordered_json::object();
    std::string output_text;
    std::vector<std::string> sources;
    Shard shard;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--options" && i + 1 < argc) {
            options_json = nlohmann::ordered_json::parse(argv[++i], nullptr, false);
            if (options_json.is_discarded()) {
                return usage("--options is not valid JSON");
            }
        } else if (arg == "--output" && i + 1 < argc) {
            output_text = argv[++i];
        } else if (arg == "--shard" && i + 1 < argc) {
            const auto parsed = parse_shard(argv[++i]);
            if (!parsed) {
                return usage("--shard 的值应为 K/N：K 与 N 为整数，1 ≤ K ≤ N ≤ " +
                             std::to_string(max_shards) + "，收到 " + argv[i]);
            }
            shard = *parsed;
        } else if (arg == "--merge-reports" && i + 1 < argc) {
            return merge_reports(argv[++i]);
        } else if (arg == "--help" || arg == "-h") {
            return usage("help");
        } else if (arg.rfind("--", 0) == 0) {
            return usage("unknown argument " + arg);
        } else {
            sources.push_back(arg);
        }
    }
    if (output_text.empty() || sources.empty()) {
        return usage("--output and at least one SOURCE are required");
    }
    Options options;
    try {
        options = options_from_json(options_json);
    } catch (const Error& e) {
        return usage(e.what());
    }

    QCoreApplication app(argc, argv);
    // The window's start checks: sources absolute and each once, options that can start a batch,
    // a destination that can be written.
    auto checked = check_start(sources, output_text, options);
    if (const auto* failure = std::get_if<std::string>(&checked)) {
        return usage(*failure);
    }
    StartPlan& plan = std::get<StartPlan>(checked);
    // A closed terminal (SIGHUP) stops the batch as Ctrl-C and kill do, so that nothing is left.
    for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
        std::signal(number, on_signal);
    }

    BatchWorker worker(std::move(plan.paths), plan.output, options);
    worker.shard = shard;
    worker.on_outcome = [](const std::string& source, const JobResult& result) {
        nlohmann::ordered_json line = to_json(result);
        line["source"] = source;
        std::cout << dump(line) << std::endl;
    };
    worker.start();
    bool stop_sent = false;
    while (!worker.wait(120)) {
        if (g_signal.load() != 0 && !stop_sent) {
            worker.stop();
            stop_sent = true;
        }
        print_messages(worker.snapshot().messages);
    }
    const Snapshot last = worker.snapshot();
    print_messages(last.messages);
    std::cout << dump(state_line(last.state)) << std::endl;
    return exit_status(last.state, g_signal.load());
}
