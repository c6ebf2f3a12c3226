/*
 * Checks the life of a child process from start to reaping, using real shell scripts as children.
 * Process::start takes the arguments, output file, inherited descriptors, memory limit and session
 * choice from ProcessOptions; the returned object is then waited for, signalled, closed or
 * destroyed. Scripts report back through exit codes, log files or a file holding a process id. The
 * tests wait for such a report before acting on it, since the child runs concurrently.
 */
#include "base/errors.h"
#include "platform/process.h"
#include "support/process_probe.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;

using test::read_file;

// Gives each test its own temporary folder. dir is initialised from temp, so temp must stay
// declared before it.
class ProcessTest : public ::testing::Test {
protected:
    // The final "sh" becomes $0 of the script, so the extra arguments start at $1.
    static ProcessOptions shell(const std::string& script, std::vector<std::string> extra = {}) {
        ProcessOptions launch;
        launch.args = {"/bin/sh", "-c", script, "sh"};
        launch.args.insert(launch.args.end(), extra.begin(), extra.end());
        return launch;
    }

    test::TestDir temp;
    fs::path dir = temp.path();
};

// A normal exit gives its status and a death by signal gives the negated signal number, so exit 7
// reads 7 and SIGKILL reads -9. In the scripts $$ is the shell's own pid.
TEST_F(ProcessTest, ExitCodeOrNegatedSignal) {
    const struct {
        const char* script;
        int code;
    } cases[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"kill -TERM $$", -SIGTERM},
        {"kill -KILL $$", -SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Process p = Process::start(shell(c.script));
        ASSERT_TRUE(p.wait_for(10.0));
        EXPECT_FALSE(p.running());
        EXPECT_EQ(p.exit_code(), c.code);
    }
}

TEST_F(ProcessTest, OutputFileIsTruncatedAndTakesBothStreams) {
    const fs::path log = dir / "out.log";
    // Longer than the new output, so that leftovers would show if the file were not truncated.
    std::ofstream(log) << "old content that is longer than the new one\n";
    ProcessOptions launch = shell("echo out; echo err >&2");
    launch.output = log;
    Process p = Process::start(launch);
    ASSERT_TRUE(p.wait_for(10.0));
    // Both streams must share one file position; with separate positions "err" would overwrite
    // "out".
    EXPECT_EQ(read_file(log), "out\nerr\n");
}

TEST_F(ProcessTest, DetachedChildLeadsItsOwnSessionAndGroup) {
    // exec replaces the shell with sleep under the same pid, leaving a single process to inspect
    // and signal.
    Process own = Process::start(shell("exec sleep 30"));
    const auto pid = static_cast<pid_t>(own.pid());
    // Read directly after start, so the child must already be in its own group and session when
    // start returns.
    EXPECT_EQ(::getpgid(pid), pid);
    EXPECT_EQ(::getsid(pid), pid);

    ProcessOptions launch = shell("exec sleep 30");
    launch.detached = false;
    Process shared = Process::start(launch);
    EXPECT_EQ(::getpgid(static_cast<pid_t>(shared.pid())), ::getpgrp());
}

TEST_F(ProcessTest, AddressSpaceLimitIsTheSoftLimit) {
    // The hard limit stays, so that a bound process can start programs that are not bound by
    // its ceiling.
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &own), 0);
    // The shell's ulimit -v prints KiB while rlim_max is in bytes, hence the division by 1024.
    const std::string hard =
        own.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_max / 1024);
    const fs::path log = dir / "limit.log";
    ProcessOptions launch = shell("ulimit -v; ulimit -H -v");
    launch.output = log;
    // 3 << 30 is 3221225472 bytes, which the shell prints as 3221225472 / 1024 = 3145728.
    launch.address_space_limit = std::uint64_t{3} << 30;
    Process limited = Process::start(launch);
    ASSERT_TRUE(limited.wait_for(10.0));
    EXPECT_EQ(read_file(log), "3145728\n" + hard + "\n"); // KiB

    launch.address_space_limit = 0; // none of its own
    Process unbound = Process::start(launch);
    ASSERT_TRUE(unbound.wait_for(10.0));
    EXPECT_EQ(read_file(log), hard + "\n" + hard + "\n");
}

// The cgroup freezer holds a process in the kernel, where even SIGKILL waits until it is let
// go: the kind of process that close() must give up on instead of waiting for ever.
class FrozenGroup {
public:
    static constexpr const char* root = "/sys/fs/cgroup/freezer";
    // Creating a group and moving processes into it is done here only as root, and only where the
    // freezer hierarchy is mounted.
    static bool available() { return ::geteuid() == 0 && fs::exists(fs::path(root) / "tasks"); }
    // The test's pid in the name keeps test programs that run at the same time apart.
    FrozenGroup() : path_(fs::path(root) / ("tessvane-test-" + std::to_string(::getpid()))) {
        fs::create_directory(path_);
    }
    // Thawing comes first because a group cannot be removed while it holds processes, and frozen
    // ones cannot exit. Removal is retried for about 2 seconds, 100 times 20 ms, to let them
    // leave.
    ~FrozenGroup() {
        set_state("THAWED");
        std::error_code ec;
        for (int i = 0; i < 100 && !fs::remove(path_, ec); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    FrozenGroup(const FrozenGroup&) = delete;
    FrozenGroup& operator=(const FrozenGroup&) = delete;
    // Writing the pid to tasks moves the process into the group. Freezing is not immediate, so the
    // state is polled for up to 5 seconds, 250 times 20 ms.
    void freeze(std::int64_t pid) {
        std::ofstream(path_ / "tasks") << pid << "\n";
        set_state("FROZEN");
        for (int i = 0; i < 250 && read_file(path_ / "freezer.state") != "FROZEN\n"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void set_state(const char* state) { std::ofstream(path_ / "freezer.state") << state << "\n"; }

private:
    fs::path path_;
};

TEST_F(ProcessTest, CloseGivesUpAChildThatSurvivesTheKill) {
    if (!FrozenGroup::available()) {
        GTEST_SKIP() << "needs the cgroup freezer and root";
    }
    FrozenGroup group;
    Process p = Process::start(shell("exec sleep 30"));
    const auto pid = static_cast<pid_t>(p.pid());
    group.freeze(pid);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.close(0.5));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The lower bound shows that close used its whole timeout, the upper one that it did not hang
    // on the frozen child.
    EXPECT_GE(took, 0.5);
    EXPECT_LT(took, 3.0);
    // The object has let go of the child, which leaves the pid for the test to reap with waitpid
    // below.
    EXPECT_FALSE(p.valid());

    // Let it go: the kill it was given takes effect, and the test reaps it.
    group.set_state("THAWED");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    Process quick = Process::start(shell("exec sleep 30"));
    EXPECT_TRUE(quick.close(5.0)) << "an ordinary child ends at once";
}

// A program that cannot be executed must surface as an exception from start with the errno value,
// not as a child that starts and then exits with a failure code.
TEST_F(ProcessTest, StartFailuresAreSystemErrors) {
    std::ofstream(dir / "plain.txt") << "not a program";
    const struct {
        const char* name;
        std::string program;
        int code;
    } cases[] = {
        {"missing_path", (dir / "missing").string(), ENOENT},
        {"not_executable", (dir / "plain.txt").string(), EACCES},
        {"directory", dir.string(), EACCES},
        {"bare_name_not_on_path", "tessvane-no-such-program", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessOptions launch;
        launch.args = {c.program};
        try {
            Process::start(launch);
            ADD_FAILURE() << "started";
        } catch (const SystemError& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }
    // A name without a slash is looked up on PATH, the counterpart of the bare name that fails
    // above.
    ProcessOptions by_name;
    by_name.args = {"sh", "-c", "exit 4"};
    Process found = Process::start(by_name);
    ASSERT_TRUE(found.wait_for(10.0));
    EXPECT_EQ(found.exit_code(), 4);
}

TEST_F(ProcessTest, WaitTimesOutThenTerminateEndsIt) {
    Process p = Process::start(shell("exec sleep 30"));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.wait_for(0.2));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(200));
    EXPECT_TRUE(p.running());
    // No exit code exists before the child has ended; a timed-out wait leaves the object usable
    // for terminate and another wait.
    EXPECT_FALSE(p.exit_code().has_value());
    p.terminate();
    ASSERT_TRUE(p.wait_for(5.0));
    EXPECT_EQ(p.exit_code(), -SIGTERM);
}

TEST_F(ProcessTest, TerminateGroupReachesGrandchildren) {
    const fs::path pids = dir / "pids";
    // The script writes the pid of its background sleep to the file named by $1, then waits so
    // that the group leader stays alive. Without job control the sleep stays in the shell's
    // process group, which is how the group signal reaches it.
    Process p = Process::start(shell("sleep 100 & echo $! > \"$1\"; wait", {pids.string()}));
    const long grandchild = test::wait_for_number(pids.c_str(), 0, 10.0);
    ASSERT_GT(grandchild, 0);
    p.terminate_group();
    ASSERT_TRUE(p.wait_for(5.0));
    // The grandchild is not a child of the test and cannot be waited for with waitpid, so its
    // disappearance is polled.
    EXPECT_TRUE(test::wait_process_gone(grandchild, 2.0));
}

TEST_F(ProcessTest, DestructorKillsGroupAndReaps) {
    const fs::path pids = dir / "pids";
    long leader = 0;
    long grandchild = 0;
    {
        // An ignored TERM is inherited by the sleeps as well, so the destructor can end this group
        // only with a signal that cannot be ignored.
        Process p = Process::start(
            shell("trap '' TERM; sleep 100 & echo $! > \"$1\"; sleep 100", {pids.string()}));
        leader = p.pid();
        // Waiting for the pid also ensures that the trap is set and the grandchild runs before the
        // scope ends.
        grandchild = test::wait_for_number(pids.c_str(), 0, 10.0);
        ASSERT_GT(grandchild, 0);
    }
    // Reaped, not a zombie: the pid is free again.
    EXPECT_EQ(::kill(static_cast<pid_t>(leader), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(test::wait_process_gone(grandchild, 2.0));
}

TEST_F(ProcessTest, OnlyListedHandlesAreInherited) {
    int listed[2];
    int stray[2];
    ASSERT_EQ(::pipe(listed), 0); // no close-on-exec on either
    ASSERT_EQ(::pipe(stray), 0);
    // $1 is the listed write end and $2 the stray one. The script writes to the first, and exits
    // with 5 if the second is open in the child.
    ProcessOptions launch = shell("printf hi > /dev/fd/$1; [ -e /dev/fd/$2 ] && exit 5; exit 0",
                                  {std::to_string(listed[1]), std::to_string(stray[1])});
    launch.inherit = {listed[1]};
    Process p = Process::start(launch);
    ::close(listed[1]);
    char buffer[16] = {};
    // The parent's own write end is closed by now, so if the child writes nothing the read returns
    // 0 at its exit instead of blocking.
    const ssize_t n = ::read(listed[0], buffer, sizeof buffer);
    ASSERT_TRUE(p.wait_for(10.0));
    // A failed read gives -1, which must not be converted to a huge length.
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "hi");
    EXPECT_EQ(p.exit_code(), 0) << "an unlisted descriptor was inherited";
    ::close(listed[0]);
    ::close(stray[0]);
    ::close(stray[1]);
}

} // namespace
} // namespace tessvane
