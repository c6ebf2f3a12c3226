// How the window program ends when it is asked to from outside: SIGTERM (a logout), SIGINT and
// SIGHUP close the window as its user would, stopping a batch and cleaning up after it, and no
// way out leaves the window's icon folder behind.

#include "platform/process.h"
#include "support/fixtures.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;

// The names in `folder` that begin with `prefix`.
std::vector<std::string> named(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// Waits for `done`, checking every 20 ms; false when `seconds` pass first.
template <typename Done> bool wait_until(Done done, double seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The window program in a folder of its own: its temporary folder, home and settings there.
struct WindowProgram {
    test::TestDir dir;
    fs::path temp = dir / "temp";
    fs::path log = dir / "program.log";
    Process process;

    void start(const std::vector<std::string>& work) {
        fs::create_directories(temp);
        std::vector<std::string> args = {
            "/usr/bin/env",
            "QT_QPA_PLATFORM=offscreen",
            "TMPDIR=" + temp.string(),
            "HOME=" + dir.path().string(),
            "XDG_CONFIG_HOME=" + (dir / "config").string(),
            TESSVANE_WINDOW_PROGRAM_EXE,
            (dir / "settings.ini").string(),
        };
        args.insert(args.end(), work.begin(), work.end());
        ProcessOptions launch;
        launch.args = args;
        launch.output = log;
        process = Process::start(launch);
    }
    bool ready() const { return read_file(log).find("ready") != std::string::npos; }
    // Waits for the end; the exit code, or -1000 when it did not end.
    int finish() {
        EXPECT_TRUE(process.wait_for(120)) << "the window program did not end";
        return process.exit_code().value_or(-1000);
    }
};

TEST(ProgramExit, EndSignalsCloseTheWindowAsItsUserWould) {
    struct Row {
        int signal;
        bool batch;
    };
    const Row rows[] = {{SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGTERM, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(strsignal(row.signal)) + (row.batch ? " during a batch" : ""));
        WindowProgram program;
        const fs::path out = program.dir / "out";
        if (row.batch) {
            test::make_pdf(program.dir / "long.pdf",
                           std::vector<test::PageSpec>(400, test::PageSpec{}));
            program.start({"batch", (program.dir / "long.pdf").string(), out.string()});
            // The document is being written: its staging folder is in the destination.
            ASSERT_TRUE(wait_until([&] { return !named(out, ".tessvane-").empty(); }))
                << read_file(program.log);
        } else {
            program.start({"idle"});
        }
        ASSERT_TRUE(wait_until([&] { return program.ready(); })) << read_file(program.log);
        ASSERT_EQ(named(program.temp, "tessvane-ui-").size(), 1u);

        ::kill(static_cast<pid_t>(program.process.pid()), row.signal);
        EXPECT_EQ(program.finish(), 0) << read_file(program.log);

        EXPECT_TRUE(named(program.temp, "tessvane-").empty()) << read_file(program.log);
        // The settings were saved, by the close at the latest.
        EXPECT_NE(read_file(program.dir / "settings.ini").find("options="), std::string::npos);
        if (row.batch) {
            // Nothing half-written: no staging folder and no image, and a whole report.
            EXPECT_TRUE(named(out, ".tessvane-").empty());
            EXPECT_TRUE(named(out, "long").empty());
            const std::vector<std::string> reports = named(out, "转换报告_");
            ASSERT_EQ(reports.size(), 1u);
            const std::string report = read_file(out / reports[0]);
            EXPECT_NE(report.find("long.pdf"), std::string::npos) << report;
            EXPECT_NE(report.find(",停止,"), std::string::npos) << report;
            EXPECT_EQ(report.substr(report.size() - 2), "\r\n") << report;
        }
    }
}

TEST(ProgramExit, AnExitWithTheWindowOpenRemovesItsIconFolder) {
    WindowProgram program;
    program.start({"exit"});
    EXPECT_EQ(program.finish(), 3) << read_file(program.log);
    EXPECT_TRUE(program.ready());
    EXPECT_TRUE(named(program.temp, "tessvane-ui-").empty());
}

} // namespace
} // namespace tessvane
