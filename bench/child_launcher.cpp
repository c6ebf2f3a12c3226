/*
 * Starts measured programs from a small forked helper and reports what they used. run packs the
 * two output files, the arguments and the environment into one request; launcher_loop in the
 * helper reads them in that order, spawns and reaps the child, and sends back one ChildOutcome.
 * Each request gets one reply, read before run returns, so calls must not overlap. Both ends are
 * the same program, which is why integers and the struct can cross the pipes as raw bytes.
 */
#include "child_launcher.h"

#include "bench_support.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessvane::bench_support {

namespace {

// Moves all `size` bytes through `transfer` (read or write), going on after signals; false at
// the end of the stream or on an error.
template <typename Transfer, typename Bytes>
bool transfer_all(Transfer transfer, int fd, Bytes* data, std::size_t size) {
    auto* p = reinterpret_cast<std::conditional_t<std::is_const_v<Bytes>, const char, char>*>(data);
    while (size > 0) {
        const ssize_t n = transfer(fd, p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // A pipe may move less than was asked: if 10,000 bytes are wanted and 4,096 move, the next
        // call asks for the other 5,904.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    return transfer_all(::write, fd, data, size);
}

bool read_all(int fd, void* data, std::size_t size) {
    return transfer_all(::read, fd, data, size);
}

// Writes the count, then each item's length and bytes: {"ab", "c"} takes 8 + (8 + 2) + (8 + 1) =
// 27 bytes. Lengths in place of terminators keep empty items intact.
void put_strings(std::string& out, const std::vector<std::string>& items) {
    const std::uint64_t count = items.size();
    out.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const auto& item : items) {
        const std::uint64_t size = item.size();
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        out += item;
    }
}

bool read_strings(int fd, std::vector<std::string>& items) {
    std::uint64_t count = 0;
    if (!read_all(fd, &count, sizeof count)) {
        return false;
    }
    items.assign(count, std::string());
    for (auto& item : items) {
        std::uint64_t size = 0;
        if (!read_all(fd, &size, sizeof size)) {
            return false;
        }
        item.resize(size);
        if (size > 0 && !read_all(fd, item.data(), size)) {
            return false;
        }
    }
    return true;
}

// Starts args[0] with `env`, standard input from /dev/null and standard output and error into
// files[0] and files[1], and waits for it.
ChildOutcome spawn_and_wait(const std::vector<std::string>& files, std::vector<std::string>& args,
                            std::vector<std::string>& env) {
    // The pointers lead into the strings of args and env, so neither vector may change before the
    // spawn. A null pointer ends each array.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, files[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, files[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    ChildOutcome outcome;
    pid_t pid = 0;
    const auto started = Clock::now();
    // posix_spawn takes argv[0] as a path, without a search, and returns its error number directly
    // rather than through errno.
    outcome.spawn_error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (outcome.spawn_error != 0) {
        return outcome;
    }
    rusage usage{};
    while (wait4(pid, &outcome.status, 0, &usage) < 0) {
        if (errno != EINTR) {
            outcome.spawn_error = errno;
            return outcome;
        }
    }
    outcome.wall = seconds_since(started);
    outcome.peak_rss_kib = usage.ru_maxrss;
    // Seconds and microseconds are summed apart: 1 s 700,000 us of user time and 0 s 600,000 us of
    // system time give 1 + 1.3 = 2.3.
    outcome.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return outcome;
}

[[noreturn]] void launcher_loop(int requests, int replies) {
    for (;;) {
        std::vector<std::string> files;
        std::vector<std::string> args;
        std::vector<std::string> env;
        // The end of the stream here means that the Launcher has closed its side. _exit keeps the
        // helper from running the benchmark's exit handlers or flushing its copied stdio buffers.
        if (!read_strings(requests, files) || !read_strings(requests, args) ||
            !read_strings(requests, env)) {
            _exit(0);
        }
        const ChildOutcome outcome = spawn_and_wait(files, args, env);
        if (!write_all(replies, &outcome, sizeof outcome)) {
            _exit(1);
        }
    }
}

} // namespace

Launcher::Launcher() {
    int to_helper[2];
    int from_helper[2];
    // Close-on-exec keeps the pipe ends out of started programs; one holding the request pipe's
    // write end would hide its closing from the helper.
    if (pipe2(to_helper, O_CLOEXEC) != 0 || pipe2(from_helper, O_CLOEXEC) != 0) {
        fail("pipe");
    }
    pid_ = fork();
    if (pid_ < 0) {
        fail("fork");
    }
    if (pid_ == 0) {
        // While the helper held its own copy of this write end, its reads could never reach the
        // end of the stream.
        close(to_helper[1]);
        close(from_helper[0]);
        launcher_loop(to_helper[0], from_helper[1]);
    }
    close(to_helper[0]);
    close(from_helper[1]);
    requests_ = to_helper[1];
    replies_ = from_helper[0];
}

Launcher::~Launcher() {
    // The order matters: the helper exits only after this pipe closes, so waiting first would
    // hang.
    close(requests_);
    close(replies_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

ChildOutcome Launcher::run(const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& out_file,
                           const std::string& err_file) {
    std::string request;
    put_strings(request, {out_file, err_file});
    put_strings(request, args);
    put_strings(request, env);
    ChildOutcome outcome;
    if (!write_all(requests_, request.data(), request.size()) ||
        !read_all(replies_, &outcome, sizeof outcome)) {
        throw std::runtime_error("the launcher process has gone");
    }
    // Only a failure to start or wait is thrown here. A program that ran and failed is returned as
    // usual, and the caller has to examine status.
    if (outcome.spawn_error != 0) {
        throw std::runtime_error("cannot run " + args[0] + ": " +
                                 std::strerror(outcome.spawn_error));
    }
    return outcome;
}

} // namespace tessvane::bench_support
