// The batch's one LibreOffice, through tessvane-batch and a real LibreOffice: one instance
// serves every Office document of a batch; a document that crashes it or runs over its time
// limit takes only that instance with it; a stop or a killed batch leaves no LibreOffice, no
// profile and no workspace behind.

#include "prepare/html_printing.h"
#include "support/office_fixture.h"
#include "support/process_probe.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;

namespace {

#define REQUIRE_LIBREOFFICE()                                                                      \
    if (soffice_program().empty()) {                                                               \
        GTEST_SKIP() << "needs LibreOffice (soffice on the search path)";                          \
    }

std::string rtf_lines(int count) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\n";
    for (int i = 1; i <= count; ++i) {
        rtf += "\\pard Line " + std::to_string(i) + " of a letter for the shared office.\\par\n";
    }
    return rtf + "}\n";
}

std::string command_line(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether `pid` leads its session: the shared LibreOffice does (it starts detached); the
// processes it forks for its own work carry its command line but not its session.
bool leads_session(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat(std::istreambuf_iterator<char>(in), {});
    const auto end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) {
        return false;
    }
    std::istringstream fields(stat.substr(end_of_name + 2));
    std::string state;
    long parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    return session == pid;
}

// The shared LibreOffice processes of batches whose temporary folder is dir/"tmp".
std::vector<long> shared_instances(const TestDir& dir) {
    std::vector<long> found;
    for (long pid : processes_mentioning(file_uri(dir / "tmp"))) {
        if (command_line(pid).find("--accept=pipe,name=tessvane-office-") != std::string::npos &&
            leads_session(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

// Whether a document job's bridge to the shared LibreOffice is busy with `source`.
bool bridge_runs(const std::filesystem::path& source) {
    for (long pid : processes_mentioning(source.string())) {
        if (command_line(pid).find("import uno") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What is left of the batches in dir/"tmp": their workspaces.
std::vector<std::string> workspaces_left(const TestDir& dir) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp")) {
        if (entry.path().filename().string().starts_with("tessvane-batch-")) {
            left.push_back(entry.path().filename().string());
        }
    }
    return left;
}

// Runs the tool over `sources` and watches it: every shared instance seen, and `act` called
// every 50 ms with the instances running then (it may signal the tool or the instance).
struct Watched {
    ToolRun run;
    std::set<long> instances;
    std::set<std::string> command_lines; // of the instances, as seen while they ran
};

// The local sockets LibreOffice makes for an instance with this command line (its accept pipe
// and its single-instance pipe, named after the MD5 of its installation URL in UTF-16) that
// still exist.
std::vector<std::string> sockets_left(const std::string& command) {
    std::vector<std::string> names;
    std::string profile;
    std::string pipe;
    for (std::size_t at = 0; at < command.size();) {
        const std::size_t end = command.find('\0', at);
        const std::string arg = command.substr(at, end == std::string::npos ? end : end - at);
        if (arg.starts_with("-env:UserInstallation=")) {
            profile = arg.substr(std::string("-env:UserInstallation=").size());
        } else if (arg.starts_with("--accept=pipe,name=")) {
            pipe = arg.substr(std::string("--accept=pipe,name=").size());
            pipe = pipe.substr(0, pipe.find(';'));
        }
        at = end == std::string::npos ? command.size() : end + 1;
    }
    const QString url = QString::fromStdString(profile);
    const QByteArray utf16(reinterpret_cast<const char*>(url.utf16()),
                           static_cast<int>(url.size() * 2));
    // LibreOffice writes each byte of the hash without a leading zero.
    std::string hash;
    for (const char byte : QCryptographicHash::hash(utf16, QCryptographicHash::Md5)) {
        hash += QString::number(static_cast<unsigned char>(byte), 16).toStdString();
    }
    const std::string prefix = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_";
    for (const std::string& name : {prefix + pipe, prefix + "SingleOfficeIPC_" + hash}) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) {
            names.push_back(name);
        }
    }
    return names;
}

void expect_no_sockets_left(const Watched& watched) {
    EXPECT_FALSE(watched.command_lines.empty());
    for (const std::string& command : watched.command_lines) {
        EXPECT_EQ(sockets_left(command), std::vector<std::string>{});
    }
}
Watched run_watched(const TestDir& dir, const std::string& options,
                    const std::vector<std::filesystem::path>& sources,
                    const std::function<void(Process&, const std::vector<long>&)>& act = {}) {
    std::vector<std::string> args = {"--options", options, "--output", (dir / "out").string()};
    for (const auto& source : sources) {
        args.push_back(source.string());
    }
    Process tool = start_tool(tool_environment(dir), args, dir / "tool.log");
    Watched watched;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (tool.running() && std::chrono::steady_clock::now() < give_up) {
        const std::vector<long> now = shared_instances(dir);
        watched.instances.insert(now.begin(), now.end());
        for (long pid : now) {
            watched.command_lines.insert(command_line(pid));
        }
        if (act) {
            act(tool, now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    watched.run = finish_tool(tool, dir / "tool.log");
    return watched;
}

const std::string fallback_warning = "LibreOffice 常驻进程在转换该文档时退出";

} // namespace

TEST(SharedOffice, OneLibreOfficeServesTheBatchAndEndsWithIt) {
    REQUIRE_LIBREOFFICE();
    TestDir dir;
    std::vector<std::filesystem::path> sources;
    for (const char* name : {"a.rtf", "b.rtf", "c.rtf", "d.rtf"}) {
        write_file(dir / name, rtf_lines(5));
        sources.push_back(dir / name);
    }
    write_file(dir / "notes.txt", "not an Office document\n");
    sources.push_back(dir / "notes.txt");

    const Watched watched =
        run_watched(dir, R"({"report":false,"width":300,"office_engine":"libreoffice"})", sources);
    ASSERT_EQ(watched.run.lines.size(), sources.size() + 1) << watched.run.text;
    for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
        EXPECT_EQ(watched.run.lines[i]["status"], "success") << watched.run.text;
        EXPECT_EQ(watched.run.lines[i]["method"], "LibreOffice");
    }
    EXPECT_EQ(watched.instances.size(), 1u) << "one LibreOffice for the whole batch";
    EXPECT_EQ(watched.run.text.find(fallback_warning), std::string::npos) << watched.run.text;
    for (long pid : watched.instances) {
        EXPECT_TRUE(wait_process_gone(pid, 5)) << "LibreOffice outlived its batch";
    }
    EXPECT_TRUE(workspaces_left(dir).empty());
    expect_no_sockets_left(watched);
}

// A crash of the shared LibreOffice during a document, and a document over its time limit: only
// that document is affected, and the next Office document gets a new LibreOffice.
TEST(SharedOffice, ACrashOrATimeLimitTakesOnlyItsDocument) {
    REQUIRE_LIBREOFFICE();
    struct Case {
        const char* name;
        int timeout;
        const char* long_status;
        bool retried_alone; // the document was converted again by a LibreOffice of its own
    };
    for (const Case& c :
         {Case{"crash", 0, "success", true}, Case{"time limit", 4, "failed", false}}) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        write_file(dir / "a.rtf", rtf_lines(5));
        write_file(dir / "long.rtf", rtf_lines(c.timeout == 0 ? 20000 : 40000));
        write_file(dir / "c.rtf", rtf_lines(5));
        bool killed = false;
        const auto crash = [&](Process&, const std::vector<long>& instances) {
            // Once the long document's bridge runs, kill the instance under it.
            if (c.timeout == 0 && !killed && instances.size() == 1 &&
                bridge_runs(dir / "long.rtf")) {
                ::kill(static_cast<pid_t>(instances[0]), SIGKILL);
                killed = true;
            }
        };
        const std::string options = R"({"report":false,"width":300,"office_engine":"libreoffice",)"
                                    R"("timeout":)" +
                                    std::to_string(c.timeout) + "}";
        const Watched watched =
            run_watched(dir, options, {dir / "a.rtf", dir / "long.rtf", dir / "c.rtf"}, crash);
        const ToolRun& run = watched.run;
        ASSERT_EQ(run.lines.size(), 4u) << run.text;
        EXPECT_EQ(run.lines[0]["status"], "success") << run.text;
        EXPECT_EQ(run.lines[1]["status"], c.long_status) << run.text;
        if (c.timeout != 0) {
            EXPECT_EQ(run.lines[1]["error"], "超过单文件时限 4 秒，可提高时限或设为 0 后重试。");
        } else {
            EXPECT_TRUE(killed);
        }
        EXPECT_EQ(run.text.find(fallback_warning) != std::string::npos, c.retried_alone)
            << run.text;
        EXPECT_EQ(run.lines[2]["status"], "success") << run.text;
        EXPECT_EQ(watched.instances.size(), 2u) << "the next document starts a new LibreOffice";
        for (long pid : watched.instances) {
            EXPECT_TRUE(wait_process_gone(pid, 5));
        }
        EXPECT_TRUE(wait_none_mentioning(file_uri(dir / "tmp"), 5).empty());
        EXPECT_TRUE(workspaces_left(dir).empty());
        expect_no_sockets_left(watched);
    }
}

// A stop during a shared conversion, and a killed batch: nothing of LibreOffice is left.
TEST(SharedOffice, AStopOrAKilledBatchLeavesNoLibreOffice) {
    REQUIRE_LIBREOFFICE();
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "stop" : "killed");
        TestDir dir;
        write_file(dir / "a.rtf", rtf_lines(5));
        write_file(dir / "long.rtf", rtf_lines(40000));
        std::chrono::steady_clock::time_point sent;
        bool signalled = false;
        const auto stop = [&](Process& tool, const std::vector<long>& instances) {
            if (signalled || instances.empty() || !bridge_runs(dir / "long.rtf")) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ::kill(static_cast<pid_t>(tool.pid()), signal);
            sent = std::chrono::steady_clock::now();
            signalled = true;
        };
        const Watched watched =
            run_watched(dir, R"({"report":false,"width":300,"office_engine":"libreoffice"})",
                        {dir / "a.rtf", dir / "long.rtf"}, stop);
        ASSERT_TRUE(signalled) << watched.run.text;
        ASSERT_EQ(watched.instances.size(), 1u);
        if (signal == SIGTERM) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
            RecordProperty("stop_seconds", std::to_string(seconds));
            ASSERT_EQ(watched.run.lines.size(), 3u) << watched.run.text;
            EXPECT_EQ(watched.run.lines[1]["status"], "cancelled");
        }
        // A killed batch ran no clean-up: LibreOffice ends with it all the same.
        for (long pid : watched.instances) {
            EXPECT_TRUE(wait_process_gone(pid, 5)) << "LibreOffice outlived its batch";
        }
        if (signal == SIGTERM) {
            EXPECT_TRUE(wait_none_mentioning(file_uri(dir / "tmp"), 5).empty());
            EXPECT_TRUE(workspaces_left(dir).empty()) << "the profile went with the workspace";
        } else {
            // Nothing of the killed batch ran; the next batch with its temp folder clears it.
            write_file(dir / "b.rtf", rtf_lines(2));
            run_watched(dir, R"({"report":false,"width":300})", {dir / "b.rtf"});
        }
        expect_no_sockets_left(watched);
    }
}
