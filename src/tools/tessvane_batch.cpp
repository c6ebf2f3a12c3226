// tessvane-batch: converts documents without a window, for benchmarks, tests and reviews.
//
//   tessvane-batch [--options JSON] --output DIR SOURCE...
//
// stderr: log lines "HH:MM:SS LEVEL text". stdout: one JSON line per document (its result
// record plus "source"), then one JSON line with the batch state. Exit 0 when the batch ran,
// 1 when it ended abnormally, 2 on a usage error. SIGINT/SIGTERM request a stop.

#include "model/document_types.h"
#include "model/errors.h"
#include "model/local_events.h"
#include "model/options_json.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"
#include "render/document_job.h"
#include "render/job_result.h"
#include "render/publication.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

using namespace tessvane;

namespace {

LocalCancel g_stop;

extern "C" void on_signal(int) { g_stop.set(); }

std::string clock_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

void log_line(const std::string& level, std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "%s %s %s\n", clock_text().c_str(), level.c_str(), text.c_str());
    std::fflush(stderr);
}

std::string dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int usage(const std::string& message) {
    std::fprintf(stderr, "tessvane-batch: %s\nusage: tessvane-batch [--options JSON] --output DIR "
                         "SOURCE...\n",
                 message.c_str());
    return 2;
}

// Files named directly, then the supported files directly inside named folders (by name).
std::vector<std::filesystem::path> expand_sources(const std::vector<std::string>& sources) {
    std::vector<std::filesystem::path> files;
    for (const auto& s : sources) {
        const auto path = std::filesystem::absolute(utf8_path(s));
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            std::vector<std::filesystem::path> inside;
            for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
                if (entry.is_regular_file(ec) &&
                    SUPPORTED.count(extension_of(path_utf8(entry.path().filename())))) {
                    inside.push_back(entry.path());
                }
            }
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(path);
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    nlohmann::ordered_json options_json = nlohmann::ordered_json::object();
    std::string output_text;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--options" && i + 1 < argc) {
            options_json = nlohmann::ordered_json::parse(argv[++i], nullptr, false);
            if (options_json.is_discarded()) {
                return usage("--options is not valid JSON");
            }
        } else if (arg == "--output" && i + 1 < argc) {
            output_text = argv[++i];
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
    const nlohmann::ordered_json options_dict = options_to_json(options);

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    const auto started = std::chrono::steady_clock::now();
    nlohmann::ordered_json state = {{"phase", "处理中"}, {"total", 0},    {"done", 0},
                                    {"success", 0},       {"failed", 0},  {"images", 0},
                                    {"report", ""},       {"elapsed", 0.0}};
    int exit_code = 0;
    try {
        const std::filesystem::path output = std::filesystem::absolute(utf8_path(output_text));
        std::filesystem::create_directories(output);
        const auto files = expand_sources(sources);
        state["total"] = files.size();
        TempDir workspace(system_temp_folder(), "tessvane-batch-");
        CallbackChannel events([](const Event& e) {
            if (e.kind == EventKind::Log) {
                log_line(e.level, e.text);
            }
        });
        bool stopped = false;
        for (const auto& source : files) {
            if (g_stop.is_set()) {
                stopped = true;
                break;
            }
            log_line("INFO", "开始处理：" + path_utf8(source.filename()));
            TempDir work(workspace.path(), "tessvane-job-");
            TempDir stage(output, ".tessvane-");
            JobResult result;
            try {
                result = document_job(source, output, stage.path(), work.path(), options_dict,
                                      g_stop, events, 1);
            } catch (const std::exception& e) {
                result = failed_result(e.what(), "");
            }
            if (result.status != "success") {
                try {
                    recover_publication(work.path());
                } catch (const std::exception& e) {
                    log_line("ERROR", std::string("恢复输出失败：") + e.what());
                }
            }
            nlohmann::ordered_json line = to_json(result);
            line["source"] = path_utf8(source);
            std::cout << dump(line) << std::endl;
            if (result.status == "success") {
                state["done"] = state["done"].get<int>() + 1;
                state["success"] = state["success"].get<int>() + 1;
                state["images"] = state["images"].get<std::int64_t>() + result.count;
            } else if (result.status == "failed") {
                state["done"] = state["done"].get<int>() + 1;
                state["failed"] = state["failed"].get<int>() + 1;
                log_line("ERROR", path_utf8(source.filename()) + "：" + result.error);
            } else {
                stopped = true;
                break;
            }
        }
        state["phase"] = stopped ? "已停止" : (files.empty() ? "无文档" : "已完成");
    } catch (const std::exception& e) {
        log_line("ERROR", std::string("任务异常：") + e.what());
        state["phase"] = "任务异常";
        exit_code = 1;
    }
    state["elapsed"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << dump(state) << std::endl;
    return exit_code;
}
