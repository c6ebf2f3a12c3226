// Robustness run: every document of a folder of hostile inputs goes through tessvane-batch in a
// process of its own, under a time limit and an address-space limit. A document may fail, but
// the tool must not crash, must report exactly one clean outcome for it, and must leave behind
// exactly the images it reports: nothing after a failure, no staging or work folders ever.
//
// The folder comes from TESSVANE_CORPUS_DIR (environment first, then the build setting) and holds
// one subfolder per kind; the test skips itself when it is absent.

#include "platform/process.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Kinds converted by the built-in renderer; the corpus also holds inputs for other converters.
const char* const KINDS[] = {"pdf", "xps", "epub", "cbz", "fb2"};
// Small images and at most two pages keep the whole run short.
const char* const OPTIONS = R"({"width":240,"page_range":"1-2","max_height":0,"report":false})";
constexpr double TIME_LIMIT_SECONDS = 45.0;
// AddressSanitizer's shadow memory cannot live under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t ADDRESS_SPACE_LIMIT = 0;
#else
constexpr std::uint64_t ADDRESS_SPACE_LIMIT = std::uint64_t{3} << 30;
#endif
constexpr std::size_t PARALLEL = 2;

fs::path corpus_dir() {
    if (const char* env = std::getenv("TESSVANE_CORPUS_DIR"); env && *env) {
        return env;
    }
    return TESSVANE_CORPUS_DIR;
}

std::vector<fs::path> corpus_files(const fs::path& root) {
    std::vector<fs::path> files;
    for (const char* kind : KINDS) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root / kind, ec)) {
            if (entry.is_regular_file(ec)) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Sets an environment variable for the processes started from here on and puts the old value
// back at the end of the scope. The test starts its children from one thread only.
class EnvOverride {
public:
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~EnvOverride() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
    void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Everything below `dir`, as paths relative to it.
std::set<std::string> tree(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        names.insert(it->path().lexically_relative(dir).string());
    }
    return names;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const auto& n : names) {
        text += (text.empty() ? "" : ", ") + n;
    }
    return text.empty() ? "(nothing)" : text;
}

// The last few lines of the tool's combined output, to show with a violation.
std::string tail(const std::string& log) {
    std::size_t begin = log.size();
    for (int lines = 0; lines < 4 && begin > 0; ++lines) {
        begin = log.rfind('\n', begin - 2);
        begin = begin == std::string::npos ? 0 : begin + 1;
    }
    std::string text = log.substr(begin, 600);
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

struct DocumentRun {
    fs::path source;
    std::string name; // kind/file
    fs::path dir;     // out/, tmp/ and log inside
    Process process;
    Clock::time_point started;
    double seconds = 0;
    bool timed_out = false;
    std::string status; // of the document line, when there was exactly one
};

fs::path output_dir(const DocumentRun& run) {
    return run.dir / "out";
}
fs::path temp_dir(const DocumentRun& run) {
    return run.dir / "tmp";
}
fs::path log_file(const DocumentRun& run) {
    return run.dir / "log";
}

// Checks one finished run; returns the rule violations found.
std::vector<std::string> check(DocumentRun& run) {
    std::vector<std::string> problems;
    const std::string log = test::read_file(log_file(run));
    const int code = run.process.exit_code().value_or(-1);
    if (code < 0) {
        // Records and folders after a crash tell nothing more.
        problems.push_back("crashed: ended by signal " + std::to_string(-code) +
                           "; output: " + tail(log));
        return problems;
    }

    // stdout and stderr share the log: JSON lines are the tool's records, the rest is logging.
    std::vector<nlohmann::json> documents;
    std::optional<nlohmann::json> last_record;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() != '{') {
            continue;
        }
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_discarded() || !record.is_object()) {
            problems.push_back("unreadable record line: " + line.substr(0, 200));
            continue;
        }
        if (record.contains("status")) {
            documents.push_back(record);
        }
        last_record = record;
    }
    if (!last_record || last_record->value("phase", "") != "已完成") {
        problems.push_back("the last record is not a finished batch state: " +
                           (last_record ? last_record->dump() : std::string("(none)")));
    }
    if (documents.size() != 1) {
        problems.push_back(std::to_string(documents.size()) + " document records instead of 1");
        return problems;
    }

    const nlohmann::json& doc = documents.front();
    run.status = doc.value("status", "");
    // The tool's status says whether its one document converted.
    if (const int expected = run.status == "success" ? 0 : 1; code != expected) {
        problems.push_back("exit code " + std::to_string(code) + " for a document that ended " +
                           run.status + "; output: " + tail(log));
    }
    const std::set<std::string> left = tree(output_dir(run));
    if (run.status == "failed") {
        if (doc.value("error", "").empty()) {
            problems.push_back("failed without an error message: " + doc.dump());
        }
        if (!left.empty()) {
            problems.push_back("a failure left files in the output folder: " + joined(left));
        }
    } else if (run.status == "success") {
        std::set<std::string> listed;
        for (const auto& out : doc.value("outputs", nlohmann::json::array())) {
            listed.insert(
                fs::path(out.get<std::string>()).lexically_relative(output_dir(run)).string());
        }
        const auto count = doc.value("count", std::int64_t{-1});
        if (listed.empty() || count != static_cast<std::int64_t>(listed.size())) {
            problems.push_back("success record lists " + std::to_string(listed.size()) +
                               " outputs for count " + std::to_string(count) + ": " + doc.dump());
        }
        if (left != listed) {
            problems.push_back("output folder holds " + joined(left) + " but the record lists " +
                               joined(listed));
        }
    } else {
        problems.push_back("unexpected status: " + doc.dump());
    }
    // The tool's work folders live in its temporary folder and must be gone once it has ended.
    if (const auto temp = tree(temp_dir(run)); !temp.empty()) {
        problems.push_back("left in the temporary folder: " + joined(temp));
    }
    return problems;
}

TEST(CorpusTest, EveryDocumentEndsCleanlyInItsOwnProcess) {
    const fs::path root = corpus_dir();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        GTEST_SKIP() << "no corpus folder at " << root.string();
    }
    // TESSVANE_CORPUS_TOOL runs another build of the tool over the same documents, so that two
    // versions' counts per outcome can be compared.
    const char* const other_tool = std::getenv("TESSVANE_CORPUS_TOOL");
    const std::string tool = other_tool && *other_tool ? other_tool : TESSVANE_BATCH_EXE;
    // More flags for every run, separated by spaces (TESSVANE_CORPUS_FLAGS="--trim pages"), so
    // that the corpus can be run with options other than the defaults.
    std::vector<std::string> extra_flags;
    if (const char* flags = std::getenv("TESSVANE_CORPUS_FLAGS")) {
        std::istringstream words(flags);
        for (std::string word; words >> word;) {
            extra_flags.push_back(word);
        }
    }
    std::deque<fs::path> pending;
    for (auto& f : corpus_files(root)) {
        pending.push_back(std::move(f));
    }
    ASSERT_FALSE(pending.empty()) << "no documents under " << root.string();

    test::TestDir scratch;
    // Qt's per-user runtime folder would otherwise appear in each run's temporary folder.
    const fs::path runtime = scratch / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    EnvOverride xdg_runtime("XDG_RUNTIME_DIR", runtime.string());
    EnvOverride tmpdir("TMPDIR", scratch.path().string());

    const auto run_started = Clock::now();
    std::vector<DocumentRun> active;
    std::vector<DocumentRun> finished;
    std::size_t started_count = 0;
    int success = 0;
    int failed = 0;
    int violating = 0;
    while (!pending.empty() || !active.empty()) {
        while (active.size() < PARALLEL && !pending.empty()) {
            DocumentRun run;
            run.source = pending.front();
            pending.pop_front();
            run.name = (run.source.parent_path().filename() / run.source.filename()).string();
            run.dir = scratch / std::to_string(++started_count);
            fs::create_directories(temp_dir(run));
            tmpdir.set(temp_dir(run).string());
            ProcessOptions launch;
            launch.args = {tool, "--options", OPTIONS};
            launch.args.insert(launch.args.end(), extra_flags.begin(), extra_flags.end());
            launch.args.insert(launch.args.end(),
                               {"--output", output_dir(run).string(), run.source.string()});
            launch.output = log_file(run);
            launch.address_space_limit = ADDRESS_SPACE_LIMIT;
            run.started = Clock::now();
            run.process = Process::start(launch);
            active.push_back(std::move(run));
        }
        bool any_ended = false;
        for (auto it = active.begin(); it != active.end();) {
            const double seconds =
                std::chrono::duration<double>(Clock::now() - it->started).count();
            if (!it->process.poll()) {
                if (seconds < TIME_LIMIT_SECONDS) {
                    ++it;
                    continue;
                }
                it->timed_out = true;
                it->process.kill();
                it->process.wait_for(-1.0);
            }
            any_ended = true;
            it->seconds = seconds;
            if (!it->timed_out) {
                const auto problems = check(*it);
                for (const auto& p : problems) {
                    ADD_FAILURE() << it->name << ": " << p;
                }
                violating += problems.empty() ? 0 : 1;
                success += it->status == "success" ? 1 : 0;
                failed += it->status == "failed" ? 1 : 0;
            }
            fs::remove_all(it->dir, ec);
            it->process = Process();
            finished.push_back(std::move(*it));
            it = active.erase(it);
        }
        if (!any_ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const double total = std::chrono::duration<double>(Clock::now() - run_started).count();

    std::vector<const DocumentRun*> timed_out;
    std::vector<const DocumentRun*> by_time;
    for (const auto& r : finished) {
        by_time.push_back(&r);
        if (r.timed_out) {
            timed_out.push_back(&r);
        }
    }
    std::sort(by_time.begin(), by_time.end(),
              [](const DocumentRun* a, const DocumentRun* b) { return a->seconds > b->seconds; });
    std::printf("corpus: %zu documents, %d success, %d failed, %zu timed out (%.0f s limit), %d "
                "with violations, %.1f s in all\n",
                finished.size(), success, failed, timed_out.size(), TIME_LIMIT_SECONDS, violating,
                total);
    for (const DocumentRun* r : timed_out) {
        std::printf("  timed out: %s\n", r->name.c_str());
    }
    std::printf("slowest:\n");
    for (std::size_t i = 0; i < by_time.size() && i < 10; ++i) {
        std::printf("  %6.2f s  %s%s\n", by_time[i]->seconds, by_time[i]->name.c_str(),
                    by_time[i]->timed_out ? " (timed out)" : "");
    }
    std::fflush(stdout);
}

} // namespace
} // namespace tessvane
