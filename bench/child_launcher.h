#pragma once
// Starts measured child processes from a helper forked while the benchmark is still small, and
// reports each child's wall time, CPU time and peak RSS from wait4.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessvane::bench_support {

// What became of one child.
struct ChildOutcome {
    int spawn_error = 0;   // errno when it could not be started
    int status = 0;        // wait status
    double wall = 0;       // seconds from start to reaped
    long peak_rss_kib = 0; // ru_maxrss
    double cpu = 0;        // user plus system seconds
};

// The peak RSS that wait4 reports for a child counts what its parent had resident when the
// child was started (fork copies the parent's resident pages into the child's count, and
// vfork-style spawning hands over the parent's high-water mark), so a child started from a
// benchmark after it has rendered in-process would report the benchmark's memory. A Launcher
// forks a helper process at the top of main, while the benchmark is small, and has it start
// every measured child instead.
class Launcher {
public:
    // Forks the helper; must run before any thread exists.
    Launcher();
    // Closing the request pipe ends the helper.
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Starts args[0] (a path) with `args` and the environment `env`, standard input from
    // /dev/null and standard output and error into `out_file` and `err_file`, and waits for
    // it. Throws when it cannot be started or the helper has gone.
    ChildOutcome run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& out_file, const std::string& err_file);

private:
    pid_t pid_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

} // namespace tessvane::bench_support
