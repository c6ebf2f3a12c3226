#pragma once
// Resident memory of a batch's shared LibreOffice, sampled from /proc while the batch runs
// (Linux only).

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessvane::bench_support {

struct MemorySample {
    double seconds = 0;   // since the sampler started
    std::int64_t pid = 0; // the instance process
    std::int64_t ppid = 0;
    long rss_kib = 0; // its VmRSS
};

// Samples, every `period` seconds on a thread of its own, the VmRSS of each process that leads a
// session of its own and whose command line (/proc/PID/cmdline, arguments joined by NUL) holds
// every one of `markers`. The batch starts its LibreOffice in a new session; what LibreOffice
// forks to run a helper program shares its command line until the exec, but not its session.
// Stops with stop() or on destruction.
class InstanceSampler {
public:
    InstanceSampler(std::vector<std::string> markers, double period);
    ~InstanceSampler();
    InstanceSampler(const InstanceSampler&) = delete;
    InstanceSampler& operator=(const InstanceSampler&) = delete;

    void stop();
    // The newest sample so far; pid 0 before the first one.
    MemorySample latest() const;
    // Every sample, in the order taken (call after stop()).
    const std::vector<MemorySample>& samples() const { return samples_; }
    // The longest interval between two passes over /proc, in seconds.
    double longest_gap() const { return longest_gap_; }

private:
    void run();
    void pass(double seconds);
    bool matches(std::int64_t pid);

    std::vector<std::string> markers_;
    double period_;
    struct Known {
        std::string program; // the target of /proc/PID/exe when the command line was read
        bool match = false;
    };
    std::map<std::int64_t, Known> known_;
    std::vector<MemorySample> samples_;
    double longest_gap_ = 0;
    mutable std::mutex mutex_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tessvane::bench_support
