/*
 * Checks JobContext by running real processes, mostly small shell scripts standing in for the
 * engine. A command's output goes to engine.log in the work folder, its pid and progress go to the
 * event queue, and a failure or a stop comes back as an exception. Tests read these three places
 * afterwards. The stop tests set the cancel flag from a second thread, since the command blocks
 * the first until its process has ended.
 */
#include "base/errors.h"
#include "model/job_context.h"
#include "model/local_events.h"
#include "support/process_probe.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;

const std::string engine_failed = "转换引擎未生成有效文档。";

using test::read_file;
using test::write_file;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Members are built in the order they are declared: work needs dir, and ctx is tied to cancel and
// queue, so it comes last and is destroyed first.
class JobContextTest : public ::testing::Test {
protected:
    // Runs `script` through sh -c; "$1".. are `extra`.
    void run_script(const std::string& script, std::vector<std::string> extra = {},
                    const fs::path& expected = {}) {
        // The "sh" after the script becomes $0, which makes the first of `extra` $1.
        std::vector<std::string> args{"/bin/sh", "-c", script, "sh"};
        args.insert(args.end(), extra.begin(), extra.end());
        ctx.command(args, expected);
    }

    // Draining empties the queue and events of other kinds are thrown away, so a test can ask once
    // for what has been sent so far.
    std::vector<Event> events_of(EventKind kind) {
        std::vector<Event> out;
        for (Event& e : queue.drain()) {
            if (e.kind == kind) {
                out.push_back(std::move(e));
            }
        }
        return out;
    }

    test::TestDir dir;
    fs::path work = dir.path();
    LocalCancel cancel;
    LocalEventQueue queue;
    JobContext ctx{Options{}, cancel, queue, work};
};

// Setting last_progress back imitates time passing without a sleep. An event 0.1 s after the last
// is dropped, one after 0.2 s is sent, and a forced one goes out at once but restarts the wait.
// Fractions are held between 0 and 0.99: 1.0 arrives as 0.99 and -0.5 as 0.
TEST_F(JobContextTest, ProgressIsThrottledAndClamped) {
    ctx.progress(0.3, "first");
    ctx.last_progress = monotonic_seconds() - 0.1;
    ctx.progress(0.4, "0.1 s later");
    ctx.progress(1.0, "forced", true);
    ctx.progress(0.5, "right after a forced one");
    ctx.last_progress = monotonic_seconds() - 0.2;
    ctx.progress(-0.5, "0.2 s later");

    const std::vector<Event> sent = events_of(EventKind::Progress);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].text, "first");
    EXPECT_DOUBLE_EQ(sent[0].fraction, 0.3);
    EXPECT_EQ(sent[1].text, "forced");
    EXPECT_DOUBLE_EQ(sent[1].fraction, 0.99);
    EXPECT_EQ(sent[2].text, "0.2 s later");
    EXPECT_DOUBLE_EQ(sent[2].fraction, 0.0);
}

// The queue has room for one event, which the log entry takes. The forced progress is then lost
// without an error, yet it still counts as the last one for throttling.
TEST_F(JobContextTest, FullChannelDropsEventsButProgressClockAdvances) {
    LocalEventQueue tiny(1);
    JobContext small(Options{}, cancel, tiny, work);
    small.log("kept", "WARN");
    const double before = monotonic_seconds();
    small.progress(0.5, "dropped", true);
    EXPECT_GE(small.last_progress, before);

    const std::vector<Event> got = tiny.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, EventKind::Log);
    EXPECT_EQ(got[0].level, "WARN");
    EXPECT_EQ(got[0].text, "kept");
}

TEST_F(JobContextTest, CheckThrowsCancelledOnceStopped) {
    EXPECT_NO_THROW(ctx.check());
    cancel.set();
    try {
        // A handler for failures lets the stop pass on to the one for stops.
        try {
            ctx.check();
        } catch (const Error&) {
            ADD_FAILURE() << "a stop taken for a failure";
        }
        FAIL() << "no stop";
    } catch (const Cancelled& e) {
        EXPECT_STREQ(e.what(), "已停止");
    }
    // A stop before the start runs nothing.
    EXPECT_THROW(run_script("touch \"$1\"", {(work / "ran").string()}), Cancelled);
    EXPECT_FALSE(fs::exists(work / "ran"));
    // No pid event means that the stop was noticed before a process was started.
    EXPECT_TRUE(events_of(EventKind::Pid).empty());
}

TEST_F(JobContextTest, SucceedsOnlyWithExpectedRegularFileAndReportsPid) {
    const fs::path out = work / "out.pdf";
    run_script("echo $$ > \"$1\"; printf pdf > \"$2\"", {(work / "pid").string(), out.string()},
               out);
    const std::vector<Event> pids = events_of(EventKind::Pid);
    ASSERT_EQ(pids.size(), 1u);
    // $$ is the pid of the shell itself, so the reported pid must be that of the program started
    // and not of some process in between.
    EXPECT_EQ(pids[0].pid, std::stol(read_file(work / "pid")));

    // A folder at the expected path is not a document: exit status 0 is not enough when an output
    // file is named.
    fs::create_directory(work / "folder.pdf");
    EXPECT_THROW(run_script("exit 0", {}, work / "folder.pdf"), Error);
    EXPECT_NO_THROW(run_script("exit 0")); // nothing expected
}

struct FailureCase {
    const char* name;
    std::string log;
    int status;
    std::string detail; // expected text after the message and one blank; empty: nothing added
};

// The message is built from the last 1600 bytes of the log, trimmed, then cut to the last 650
// characters. For 5000 a, 1000 b and 600 c that leaves 50 b and 600 c. In cut_inside_a_character
// the log has 3 + 1599 + 2 = 1604 bytes; dropping 4 takes the first character and one byte of the
// next, whose two remaining bytes each become U+FFFD.
TEST_F(JobContextTest, FailureMessageCarriesTrimmedTailOfEngineLog) {
    const FailureCase cases[] = {
        {"status_with_trimmed_output", "\n  引擎出错：缺少字体 \n", 3, "引擎出错：缺少字体"},
        {"status_zero_without_output_file", "done\n", 0, "done"},
        {"last_650_chars", repeat("a", 5000) + repeat("b", 1000) + repeat("c", 600), 1,
         repeat("b", 50) + repeat("c", 600)},
        {"last_1600_bytes", "头" + repeat("中", 533) + "!", 1, repeat("中", 533) + "!"},
        {"cut_inside_a_character", "头" + repeat("中", 533) + "!!", 1,
         "\uFFFD\uFFFD" + repeat("中", 532) + "!!"},
        {"trailing_blanks_not_counted", repeat("c", 700) + repeat(" \n", 100), 1, repeat("c", 650)},
        {"only_white_space", " \n\t\u3000\n", 1, ""},
        {"no_output", "", 1, ""},
    };
    const fs::path fixture = work / "fixture.txt";
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(fixture, c.log);
        try {
            run_script("cat \"$1\"; exit \"$2\"", {fixture.string(), std::to_string(c.status)},
                       work / "never.pdf");
            ADD_FAILURE() << "no failure";
        } catch (const Cancelled&) {
            ADD_FAILURE() << "reported as a stop";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.detail.empty() ? engine_failed : engine_failed + " " + c.detail);
        }
        // The log keeps the output whole and untrimmed, and holds nothing from the case before.
        EXPECT_EQ(read_file(work / "engine.log"), c.log);
    }
}

// A launcher script's shell complaining about the script's own lines ("<script>: 2: [: ...") is
// left out of the message, unless that is all the output says.
TEST_F(JobContextTest, LauncherScriptNoiseIsLeftOutOfTheMessage) {
    const fs::path launcher = work / "launcher";
    struct Case {
        const char* name;
        std::string body;   // the script after its first line
        std::string detail; // expected after the message and one blank; "<launcher>" stands for
                            // the script's path
    };
    const Case cases[] = {
        {"noise_before_the_engines_words", "[ 7 7 -lt 3 ]\necho 'engine: no fonts' >&2\nexit 1\n",
         "engine: no fonts"},
        {"only_noise", "[ 7 7 -lt 3 ]\nexit 1\n", "<launcher>: 2: [: 7: unexpected operator"},
        {"another_shell_in_the_same_form_stays",
         "sh -c '[ 7 7 -lt 3 ]'\necho 'engine: gave up'\nexit 1\n",
         "sh: 1: [: 7: unexpected operator\nengine: gave up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(launcher, "#!/bin/sh\n" + c.body);
        // The script is started directly by its path, so it needs the execute permission.
        fs::permissions(launcher, fs::perms::owner_all);
        std::string detail = c.detail;
        if (detail.starts_with("<launcher>")) {
            detail.replace(0, std::string("<launcher>").size(), launcher.string());
        }
        try {
            ctx.command({launcher.string()});
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), engine_failed + " " + detail);
        }
    }
}

// The engine keeps its temporary files in the work folder unless told to keep this process's;
// the rest of its environment is ours.
TEST_F(JobContextTest, TheEnginesTemporaryFolderIsInsideTheWorkFolder) {
    // The script fails unless the temporary folder already exists, and a failing script makes
    // command throw, so this also checks that the folder is there before the engine starts.
    const std::string script =
        "[ -d \"${TMPDIR:-/tmp}\" ] && printf '%s\\n%s\\n' \"$TMPDIR\" \"$PATH\" > \"$1\"";
    const char* path = std::getenv("PATH");
    const char* inherited = std::getenv("TMPDIR");
    EXPECT_EQ(ctx.engine_temp_folder(), fs::absolute(work / "tmp"));
    ctx.command({"/bin/sh", "-c", script, "sh", (work / "own").string()});
    EXPECT_EQ(read_file(work / "own"),
              fs::absolute(work / "tmp").string() + "\n" + (path ? path : "") + "\n");
    // The last argument, false, hands this process's TMPDIR on unchanged. When it is unset the
    // script prints an empty line, which the expected text allows for.
    ctx.command({"/bin/sh", "-c", script, "sh", (work / "inherited").string()}, {}, false);
    EXPECT_EQ(read_file(work / "inherited"),
              std::string(inherited ? inherited : "") + "\n" + (path ? path : "") + "\n");
}

TEST_F(JobContextTest, BothOutputStreamsGoToTheLog) {
    // Old content that must be gone: if the new output were appended, the message would begin with
    // it.
    write_file(work / "engine.log", repeat("stale ", 100));
    try {
        run_script("echo to-stdout; echo to-stderr >&2; exit 1");
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), engine_failed + " to-stdout\nto-stderr");
    }
}

TEST_F(JobContextTest, ArgumentsReachTheProgramUnchanged) {
    const std::vector<std::string> tricky{"two words", "it's", "say \"hi\"", "a; rm -rf b",
                                          "$HOME",     "*",    "",           "中文 路径\\x"};
    std::vector<std::string> extra{(work / "args").string()};
    extra.insert(extra.end(), tricky.begin(), tricky.end());
    // $1 is the output file and is shifted away, then each remaining argument is printed on its
    // own line. An argument split, expanded or dropped on the way, the empty one included, would
    // change the file.
    run_script("out=$1; shift; for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"", extra);
    std::string expected;
    for (const std::string& a : tricky) {
        expected += a + "\n";
    }
    EXPECT_EQ(read_file(work / "args"), expected);
}

TEST_F(JobContextTest, StandardInputIsTheNullDevice) {
    // Give this process a standard input with data; the engine must not see it.
    int fds[2];
    // The write end is closed after the data, so an engine that wrongly got this pipe would read
    // "LEAK" and then the end, and the test would fail instead of hanging.
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "LEAK", 4), 4);
    ::close(fds[1]);
    // Descriptor 0 belongs to the whole process, so it is put back on both ways out, before
    // anything later can read from it.
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    try {
        run_script("cat > \"$1\"", {(work / "stdin").string()});
    } catch (...) {
        ::dup2(saved, 0);
        ::close(saved);
        throw;
    }
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_TRUE(fs::exists(work / "stdin"));
    EXPECT_EQ(read_file(work / "stdin"), "");
}

// A program that cannot be started is told apart from an engine that ran and failed: the error
// carries the system's number.
TEST_F(JobContextTest, MissingProgramIsASystemError) {
    try {
        ctx.command({(work / "no-such-engine").string()});
        FAIL() << "started";
    } catch (const SystemError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
}

// Sets the stop flag once the engine has written its pids.
std::thread stop_when_ready(LocalCancel& cancel, fs::path pids) {
    // Waits for the second number in the file, so scripts must write two. `cancel` is held by
    // reference, so the thread has to be joined before the fixture goes; `pids` is copied.
    return std::thread([&cancel, pids] {
        test::wait_for_number(pids.c_str(), 1, 10.0);
        cancel.set();
    });
}

TEST_F(JobContextTest, StopEndsTheEngineAndItsProcessGroup) {
    const fs::path pids = work / "pids";
    std::thread stopper = stop_when_ready(cancel, pids);
    const auto started = std::chrono::steady_clock::now();
    // EXPECT_THROW catches whatever is thrown, so the join below is reached in any case;
    // destroying a thread that was not joined would end the process.
    EXPECT_THROW(
        run_script("echo $$ > \"$1\"; sleep 100 & echo $! >> \"$1\"; sleep 100", {pids.string()}),
        Cancelled);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stopper.join();

    const long leader = test::wait_for_number(pids.c_str(), 0, 0.0);
    const long grandchild = test::wait_for_number(pids.c_str(), 1, 0.0);
    ASSERT_GT(leader, 0);
    ASSERT_GT(grandchild, 0);
    EXPECT_LT(seconds, 1.9); // ended by SIGTERM, no kill wait needed
    EXPECT_TRUE(test::process_gone(leader));
    // The leader is this process's own child and must be gone when command returns. The background
    // sleep is not, so its end may show a little later and gets up to 2 s.
    EXPECT_TRUE(test::wait_process_gone(grandchild, 2.0));
    const std::vector<Event> pid_events = events_of(EventKind::Pid);
    ASSERT_EQ(pid_events.size(), 1u);
    EXPECT_EQ(pid_events[0].pid, leader);
}

TEST_F(JobContextTest, StopKillsAnEngineThatIgnoresTerm) {
    const fs::path pids = work / "pids";
    std::thread stopper = stop_when_ready(cancel, pids);
    const auto started = std::chrono::steady_clock::now();
    // The trap is set before any pid is written, so SIGTERM cannot arrive while it would still
    // work. The same pid is written twice because the stopper waits for a second number.
    EXPECT_THROW(run_script("trap '' TERM; echo $$ > \"$1\"; echo $$ >> \"$1\"; "
                            "while :; do sleep 0.05; done",
                            {pids.string()}),
                 Cancelled);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stopper.join();
    // At least 2 s shows that the engine was given its time to end before being killed; the upper
    // bound leaves room for a slow machine.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 6.0);
    EXPECT_TRUE(test::process_gone(test::wait_for_number(pids.c_str(), 0, 0.0)));
}

} // namespace
} // namespace tessvane
