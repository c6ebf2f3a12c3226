#pragma once
// Helpers shared by the benchmarks: timing, peak memory, and child runs measured with wait4.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// run_child with the child's standard error sent to the file `log` (created or truncated), for
// programs that are noisy there.
ChildRun run_child_logged(const std::vector<std::string>& argv, const std::filesystem::path& log,
                          const LineHandler& on_line = {});

// A small seeded generator, so that generated inputs are the same on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_;
};

// Writes generated text in blocks, so that a benchmark never holds a whole file.
class BlockWriter {
public:
    explicit BlockWriter(const std::filesystem::path& path);
    void add(const std::string& text);
    std::int64_t written() const { return written_; }
    void close();

private:
    void flush();
    std::ofstream out_;
    std::string block_;
    std::int64_t written_ = 0;
};

// An ASCII server log of at least `bytes` bytes: timestamped request lines of 60 to 140
// characters, a stack-trace line of up to 3,000 characters every 311 lines and an unbroken
// 20,000-character dump line every 7,919 lines. Seeded: the same bytes on every run.
void make_log(const std::filesystem::path& path, std::int64_t bytes);

} // namespace tessvane::bench_support
