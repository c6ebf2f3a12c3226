/*
 * Runs and times child processes, reads this process's own memory peak, and generates a repeatable
 * log as benchmark input. run_child forks, execs, drains the child's output and only then reaps
 * it, so one wait4 call yields both the exit status and the peak memory; run_child_logged sends
 * the same path through a shell redirection. make_log passes its text to a BlockWriter, whose last
 * block reaches the file only when close is called. A failed pipe, fork or wait4 goes straight to
 * fail, because errno must be read before another call changes it.
 */
#include "bench_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessvane::bench_support {

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

long own_peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches at position 0 only. A line such as "VmHWM:   5120 kB" gives 5120: strtol starts
        // after the six-character label, skips the blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

std::vector<std::int64_t> parse_numbers(const std::string& text) {
    std::vector<std::int64_t> numbers;
    std::stringstream in(text);
    std::string item;
    // Empty text gives an empty list and a trailing comma adds nothing, but an empty item, as in
    // "5,,50", makes std::stoll throw.
    while (std::getline(in, item, ',')) {
        numbers.push_back(std::stoll(item));
    }
    return numbers;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // {3, 1, 2} sorts to 1, 2, 3 and gives values[1] = 2; {1, 2, 3, 10} gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

ChildRun run_child(const std::vector<std::string>& argv, const LineHandler& on_line, bool capture) {
    int out[2] = {-1, -1};
    if (capture && pipe(out) != 0) {
        fail("pipe");
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        const int target = capture ? out[1] : open("/dev/null", O_WRONLY);
        dup2(target, STDOUT_FILENO);
        if (capture) {
            close(out[0]);
            close(out[1]);
        }
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the status 127 makes the parent throw.
        _exit(127);
    }
    ChildRun run;
    if (capture) {
        // The parent must drop its copy of the write end, or read would never report the end of
        // the stream.
        close(out[1]);
        char buffer[512];
        ssize_t n = 0;
        std::size_t line_start = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
                // line_start outlives each read, so a line split over two reads is still passed
                // whole: "ab\ncd" and then "ef\n" give "ab" and "cdef". Text after the last
                // newline stays in output but is not passed on.
                for (std::size_t end;
                     on_line && (end = run.output.find('\n', line_start)) != std::string::npos;
                     line_start = end + 1) {
                    on_line(run.output.substr(line_start, end - line_start), seconds_since(start));
                }
            }
        }
        close(out[0]);
    }
    int status = 0;
    rusage usage{};
    // Waiting comes after the reading because a child blocked on a full pipe would never exit.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            fail("wait4");
        }
    }
    run.wall = seconds_since(start);
    run.maxrss_kib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const auto& arg : argv) {
            command += (command.empty() ? "" : " ") + arg;
        }
        throw std::runtime_error(command + " failed: " + run.output);
    }
    return run;
}

ChildRun run_child_logged(const std::vector<std::string>& argv, const std::filesystem::path& log,
                          const LineHandler& on_line) {
    // The word after the script becomes $0 and the log path $1; after the shift, "$@" is the
    // original argv with its spaces intact. exec replaces the shell, so the process that is timed
    // and waited for is the program itself.
    std::vector<std::string> args = {"/bin/sh", "-c", "log=$1; shift; exec \"$@\" 2>\"$log\"", "sh",
                                     log.string()};
    args.insert(args.end(), argv.begin(), argv.end());
    return run_child(args, on_line);
}

BlockWriter::BlockWriter(const std::filesystem::path& path)
    : out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) {
        throw std::runtime_error("cannot create " + path.string());
    }
}

void BlockWriter::add(const std::string& text) {
    block_ += text;
    written_ += static_cast<std::int64_t>(text.size());
    if (block_.size() >= 1 << 20) {
        flush();
    }
}

void BlockWriter::close() {
    flush();
    out_.close();
    // A failed write leaves the stream's error state set, so this one check also covers the
    // earlier blocks.
    if (!out_) {
        throw std::runtime_error("cannot write a generated file");
    }
}

void BlockWriter::flush() {
    out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
    block_.clear();
}

void make_log(const std::filesystem::path& path, std::int64_t bytes) {
    static const char* const levels[] = {"INFO ", "INFO ", "INFO ", "DEBUG", "WARN ", "ERROR"};
    static const char* const verbs[] = {"GET", "GET", "POST", "PUT", "DELETE"};
    static const char* const paths[] = {"/api/v1/items/", "/api/v1/orders/",
                                        "/static/app.js?v=", "/health",
                                        "/api/v2/search?q=term&page="};
    Random random(20240517);
    BlockWriter out(path);
    char line[512];
    for (std::int64_t n = 0; out.written() < bytes; ++n) {
        // Each line is one millisecond later and the clock wraps after a day: n = 3,723,004 prints
        // 01:02:03.004.
        const int ms = static_cast<int>(n % 86400000);
        std::snprintf(line, sizeof line,
                      "2024-05-17 %02d:%02d:%02d.%03d %s [worker-%d] %s %s%d %d %d ms bytes=%d "
                      "user=u%05d trace=%08x\n",
                      ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000,
                      levels[random.below(6)], random.below(16), verbs[random.below(5)],
                      paths[random.below(5)], random.below(1000000),
                      random.below(10) == 0 ? 404 : 200, random.below(900), random.below(90000),
                      random.below(100000), random.next());
        out.add(line);
        if (n % 311 == 0) {
            std::string trace = "    at com.example.service.Handler.process(Handler.java:";
            const int frames = 5 + random.below(50);
            for (int f = 0; f < frames; ++f) {
                // Each piece ends with an open "(Source.java:" that the next frame's number
                // closes; the "1)" after the loop closes the last one.
                trace += std::to_string(random.below(900)) + ") <- frame" + std::to_string(f) +
                         ".method_" + std::to_string(random.below(100)) + "(Source.java:";
            }
            out.add(trace + "1)\n");
        }
        if (n % 7919 == 0) {
            std::string dump = "payload=";
            while (dump.size() < 20000) {
                dump += "0123456789abcdef"[random.below(16)];
            }
            out.add(dump + "\n");
        }
    }
    out.close();
}

} // namespace tessvane::bench_support
