#pragma once
// Helpers shared by the benchmarks: timing, peak memory, and child runs measured with wait4.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessvane::bench_support {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start);

// The numbers of a comma-separated list such as "10000,100000" (std::stoll's errors).
std::vector<std::int64_t> parse_numbers(const std::string& text);

// The median (the mean of the middle two for an even count); 0 for no values.
double median(std::vector<double> values);

// Throws std::runtime_error with `what` and the text of errno.
[[noreturn]] void fail(const std::string& what);

// Peak resident memory of this process in KiB (VmHWM of /proc/self/status), 0 if unknown.
long own_peak_kib();

struct ChildRun {
    double wall = 0;
    long maxrss_kib = 0; // the child's peak RSS from wait4
    std::string output;  // what it wrote to its standard output
};

// Called for each complete line of the child's standard output as it arrives, with the
// seconds since the child was started.
using LineHandler = std::function<void(const std::string& line, double seconds)>;

// Runs `argv` (argv[0] a path, or a name looked up on the search path) and waits for it; throws
// unless it exits with status 0. Its standard output is captured, or with `capture` false sent
// to /dev/null (so that a chatty child is timed without the reading).
ChildRun run_child(const std::vector<std::string>& argv, const LineHandler& on_line = {},
                   bool capture = true);

} // namespace tessvane::bench_support
