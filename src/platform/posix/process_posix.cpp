/*
 * Starts programs with fork and exec, then watches, signals and reaps them. Process::start does
 * its allocating work before the fork, because the child may make only async-signal-safe calls,
 * and then reads a report pipe to learn whether the exec worked. Afterwards poll is the one place
 * that reaps, and wait_for and close go through it. Once it has stored exit_code_ or zeroed pid_,
 * the signalling methods of Process do nothing, since the system may give that pid to another
 * process.
 */
#ifndef _WIN32
#include "platform/process.h"

#include "base/errors.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessvane {

namespace {

// A file descriptor of this process, closed on scope exit.
class Fd {
public:
    explicit Fd(int fd = -1) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const noexcept { return fd_; }
    void reset(int fd = -1) noexcept {
        // Passing the descriptor already held keeps it open. The calls of the form
        // in.reset(above_std_streams(in.get())) rely on this, as a descriptor above 2 comes back
        // unchanged.
        if (fd_ >= 0 && fd_ != fd) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// A close-on-exec duplicate above 2 of a descriptor in 0..2 (the caller closes the original), so
// that redirecting the standard streams in the child can never overwrite it.
int above_std_streams(int fd) {
    // If this process runs with its standard input closed, an open can return 0. Left there, it
    // could be overwritten by a dup2 in the child, or stay close-on-exec because dup2 onto the
    // same number changes nothing.
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) {
        throw_system_error("fcntl", errno);
    }
    return moved;
}

int open_cloexec(const char* path, int flags) {
    int fd = -1;
    do {
        // The mode matters only when O_CREAT makes the file, and the umask is applied to it.
        fd = ::open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool executable_file(const std::string& path) {
    struct stat st {};
    // access() with X_OK also succeeds for folders that can be entered, so the regular-file test
    // is needed as well.
    return ::access(path.c_str(), X_OK) == 0 && ::stat(path.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

const char* const default_search_path = "/bin:/usr/bin";

// The first executable `name` in the ':'-separated folders of `search` (an empty folder is the
// current one); empty when none.
std::string search_folders(const std::string& name, const std::string& search) {
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = search.find(':', begin);
        // npos as the length takes the rest of the text. "/a::/b" gives "/a", then an empty part
        // that becomes ".", then "/b".
        std::string dir = search.substr(begin, end == std::string::npos ? end : end - begin);
        if (dir.empty()) {
            dir = ".";
        }
        std::string candidate = dir + "/" + name;
        if (executable_file(candidate)) {
            return candidate;
        }
        if (end == std::string::npos) {
            return {};
        }
        begin = end + 1;
    }
}

// The program path: args[0] itself when it holds a slash, else the first executable match on
// PATH (the default folders when PATH is unset or empty). Throws ENOENT when nothing matches.
std::string resolve_program(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* env = std::getenv("PATH");
    std::string found = search_folders(name, env && *env ? env : default_search_path);
    if (found.empty()) {
        throw_system_error(name, ENOENT);
    }
    return found;
}

// This process's environment with TMPDIR naming `temp_folder` (unchanged when it is empty).
std::vector<std::string> child_environment(const std::filesystem::path& temp_folder) {
    std::vector<std::string> entries;
    const std::string_view name = "TMPDIR=";
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // An inherited TMPDIR is dropped when a new one is given, because with two entries it
        // would be up to the program which one counts.
        if (temp_folder.empty() || std::string_view(*entry).substr(0, name.size()) != name) {
            entries.emplace_back(*entry);
        }
    }
    if (!temp_folder.empty()) {
        entries.push_back(std::string(name) + temp_folder.string());
    }
    return entries;
}

// Runs in the child between fork and exec: async-signal-safe calls only, no allocation.
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* envp, int in_fd,
                             int out_fd, int report_fd, const NativeHandle* inherit,
                             std::size_t inherit_count, bool detached,
                             std::uint64_t address_space_limit, pid_t parent,
                             bool end_with_parent) {
#ifdef __linux__
    // Set before anything else, then checked against a parent that already died: from here on
    // the child cannot outlive the one that started it. The setting survives the exec.
    if (end_with_parent &&
        (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || getppid() != parent)) {
        _exit(127);
    }
#else
    (void)parent;
    (void)end_with_parent;
#endif
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so a signal blocked in the forking thread would stay blocked
    // in the new program. An ignored SIGPIPE survives as well, hence the reset to the default
    // below.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);

    if (detached) {
        // The child becomes leader of a new session and group whose number is its own pid. That
        // lets a signal sent to the negated pid reach its descendants in that group too.
        setsid();
    }
#if defined(__linux__) && defined(SYS_close_range)
    // Everything above the standard streams closes at exec unless listed below.
    syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
    // This has to follow the bulk marking above, which would otherwise set close-on-exec on these
    // descriptors again.
    for (std::size_t i = 0; i < inherit_count; ++i) {
        fcntl(static_cast<int>(inherit[i]), F_SETFD, 0);
    }
    int err = 0;
    struct rlimit limit {};
    bool limit_known = getrlimit(RLIMIT_AS, &limit) == 0;
    if (limit_known) {
        const auto wanted = static_cast<rlim_t>(address_space_limit);
        // Only the soft limit changes, and it never exceeds the hard one. With a hard limit of 8
        // GiB, asking for 2 GiB gives 2, asking for 16 gives 8, and 0, meaning no request, also
        // gives 8.
        limit.rlim_cur =
            address_space_limit != 0 && (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
                ? wanted
                : limit.rlim_max;
    }
    // The first step that fails stores its errno and skips the rest. The dup2 copies do not carry
    // close-on-exec, so the standard streams stay open across the exec.
    if (limit_known && setrlimit(RLIMIT_AS, &limit) != 0) {
        err = errno;
    } else if (dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(out_fd, 2) < 0) {
        err = errno;
    } else {
        execve(program, argv, envp);
        // Reached only when execve failed, since on success it does not return.
        err = errno;
    }
    ssize_t ignored = write(report_fd, &err, sizeof err);
    (void)ignored;
    // _exit skips the exit handlers and the buffered output copied from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
}

} // namespace

Process Process::start(const ProcessOptions& launch) {
    if (launch.args.empty()) {
        throw std::invalid_argument("Process::start: empty argument list");
    }
    // Done before the fork because the search allocates and may throw.
    const std::string program = resolve_program(launch.args[0]);

    std::vector<std::string> arg_copies(launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    argv.reserve(arg_copies.size() + 1);
    // The pointers refer into arg_copies, so that vector must stay unchanged until the fork. The
    // same holds for environment and envp.
    for (std::string& a : arg_copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = child_environment(launch.temp_folder);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    Fd in(open_cloexec("/dev/null", O_RDONLY));
    if (in.get() < 0) {
        throw_system_error("/dev/null", errno);
    }
    in.reset(above_std_streams(in.get()));

    const std::string out_path = launch.output.empty() ? "/dev/null" : launch.output.string();
    Fd out(open_cloexec(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
    if (out.get() < 0) {
        throw_system_error(launch.output.empty() ? out_path : path_utf8(launch.output), errno);
    }
    out.reset(above_std_streams(out.get()));

    // Reports an exec failure: the child writes errno here; a successful exec closes it.
    int ends[2];
#ifdef __linux__
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw_system_error("pipe", errno);
    }
#else
    if (::pipe(ends) != 0) {
        throw_system_error("pipe", errno);
    }
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#endif
    Fd report_read(ends[0]);
    Fd report_write(ends[1]);
    report_read.reset(above_std_streams(report_read.get()));
    report_write.reset(above_std_streams(report_write.get()));

    // Taken before the fork so that the child can compare it with getppid(): a different value
    // there means the parent has already died.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw_system_error("fork", errno);
    }
    if (pid == 0) {
        exec_child(program.c_str(), argv.data(), envp.data(), in.get(), out.get(),
                   report_write.get(), launch.inherit.data(), launch.inherit.size(),
                   launch.detached, launch.address_space_limit, parent, launch.end_with_parent);
    }
    // The parent's copy must close before the read below. While it stayed open, the read would
    // never see end of file after a successful exec.
    report_write.reset();

    Process process;
    process.pid_ = pid;

    int child_errno = 0;
    ssize_t got = 0;
    do {
        got = ::read(report_read.get(), &child_errno, sizeof child_errno);
    } while (got < 0 && errno == EINTR);
    // A whole number means the child failed before or at exec, and it is reaped here so that no
    // zombie remains. After a successful exec the pipe closes and the read returns 0.
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        process.wait_for(-1.0);
        throw_system_error(launch.args[0], child_errno);
    }
    return process;
}

std::string find_program_on_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return {};
    }
    const char* env = std::getenv("PATH");
    // An empty PATH finds nothing here, whereas resolve_program treats it like an unset one and
    // searches the default folders.
    if (env != nullptr && *env == '\0') {
        return {};
    }
    try {
        return search_folders(name, env != nullptr ? env : default_search_path);
    } catch (...) {
        return {};
    }
}

bool running_as_root() noexcept {
    return ::geteuid() == 0;
}

// The parent is signalled first, because this process does not survive its own SIGKILL. The exit
// code is 128 plus signal 9.
void kill_parent_and_self() noexcept {
    ::kill(::getppid(), SIGKILL);
    ::raise(SIGKILL);
    ::_exit(137);
}

NativeHandle Process::native_handle() const noexcept {
    return static_cast<NativeHandle>(pid_);
}

bool Process::poll() {
    // True also when there is no child to wait for, so wait_for returns at once on an empty or
    // closed Process.
    if (exit_code_ || pid_ <= 0) {
        return true;
    }
    int status = 0;
    pid_t r = 0;
    do {
        r = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child is still running.
    if (r == 0) {
        return false;
    }
    if (r < 0) {
        const int err = errno;
        pid_ = 0; // the child is not ours to reap any more; never signal that pid again
        throw_system_error("waitpid", err);
    }
    // A normal exit keeps its code and a signal becomes negative: exit 3 gives 3, and SIGKILL
    // gives -9.
    exit_code_ = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    return true;
}

bool Process::wait_for(double seconds) {
    using clock = std::chrono::steady_clock;
    // A negative time means no limit, and the deadline is then ignored. With 0 the child is polled
    // once and the result returned.
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(std::max(seconds, 0.0)));
    auto step = std::chrono::milliseconds(1);
    for (;;) {
        if (poll()) {
            return true;
        }
        const auto now = clock::now();
        if (seconds >= 0.0 && now >= deadline) {
            return false;
        }
        auto nap = std::chrono::duration_cast<clock::duration>(step);
        if (seconds >= 0.0) {
            // The last nap is cut short so that the wait does not overrun its deadline: with 5 ms
            // left, a 16 ms step becomes 5.
            nap = std::min(nap, deadline - now);
        }
        std::this_thread::sleep_for(nap);
        // Naps grow as 1, 2, 4, 8, 16 and then 20 ms, so short runs are noticed quickly and long
        // ones cost few wake-ups.
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
}

// Reaches the processes whose group number is the child's pid, which is the case for a child
// started as detached.
void Process::terminate_group() noexcept {
    if (pid_ > 0 && !exit_code_) {
        ::kill(-static_cast<pid_t>(pid_), SIGTERM);
    }
}

void Process::terminate() noexcept {
    if (pid_ > 0 && !exit_code_) {
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
    }
}

void Process::kill() noexcept {
    if (pid_ > 0 && !exit_code_) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
    }
}

bool Process::close(double seconds) noexcept {
    bool ended = true;
    if (pid_ > 0 && !exit_code_) {
        // Both signals are sent before the child is reaped, while its pid still belongs to it. The
        // second one reaches a child that leads no group of its own.
        const auto pid = static_cast<pid_t>(pid_);
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        try {
            ended = wait_for(seconds);
        } catch (...) {
            ended = true; // no longer ours to reap
        }
    }
    // The pid is forgotten even when the time ran out, so the return value is the only sign that
    // the child had not ended yet, and its exit code is gone.
    pid_ = 0;
    exit_code_.reset();
    return ended;
}

} // namespace tessvane
#endif
