#include "instance_memory.h"

#include "bench_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace tessvane::bench_support {

namespace {

// The contents of a file of /proc, or empty text when it cannot be read: the process may end
// between the listing and the read (a read then fails with ESRCH, which a C++ stream reports by
// throwing).
std::string read_proc(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return n < 0 ? std::string() : text;
}

// The number after `key` (such as "VmRSS:") on its line of a /proc status text, or -1.
long long status_field(const std::string& status, const std::string& key) {
    const std::size_t at = status.find("\n" + key);
    return at == std::string::npos
               ? -1
               : std::strtoll(status.c_str() + at + 1 + key.size(), nullptr, 10);
}

// PPid and VmRSS (KiB) of /proc/PID/status into `sample`; false when the process is gone or
// does not lead its session.
bool read_status(std::int64_t pid, MemorySample& sample) {
    const std::string status = read_proc("/proc/" + std::to_string(pid) + "/status");
    const long long rss = status_field(status, "VmRSS:");
    if (rss < 0 || status_field(status, "NSsid:") != pid) {
        return false;
    }
    sample.ppid = status_field(status, "PPid:");
    sample.rss_kib = static_cast<long>(rss);
    return true;
}

} // namespace

InstanceSampler::InstanceSampler(std::vector<std::string> markers, double period)
    : markers_(std::move(markers)), period_(period), thread_([this] { run(); }) {}

InstanceSampler::~InstanceSampler() {
    stop();
}

void InstanceSampler::stop() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

MemorySample InstanceSampler::latest() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return samples_.empty() ? MemorySample{} : samples_.back();
}

void InstanceSampler::run() {
    const Clock::time_point start = Clock::now();
    double previous = 0;
    while (!stopping_) {
        const double now = seconds_since(start);
        longest_gap_ = std::max(longest_gap_, now - previous);
        previous = now;
        pass(now);
        std::this_thread::sleep_for(std::chrono::duration<double>(period_));
    }
}

void InstanceSampler::pass(double seconds) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), last; !ec && it != last;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        char* end = nullptr;
        const long long pid = std::strtoll(name.c_str(), &end, 10);
        if (name.empty() || *end != '\0' || !matches(pid)) {
            continue;
        }
        MemorySample sample{seconds, pid, 0, 0};
        if (read_status(pid, sample)) {
            const std::lock_guard<std::mutex> lock(mutex_);
            samples_.push_back(sample);
        }
    }
}

bool InstanceSampler::matches(std::int64_t pid) {
    // A command line is read again only when the process's program changed: between fork and
    // exec a child still shows its parent's command line.
    std::error_code ec;
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string program = std::filesystem::read_symlink(proc + "/exe", ec).string();
    if (ec) {
        return false; // a kernel thread, or gone
    }
    Known& known = known_[pid];
    if (known.program == program) {
        return known.match;
    }
    const std::string cmdline = read_proc(proc + "/cmdline");
    bool all = !cmdline.empty();
    for (const auto& marker : markers_) {
        all = all && cmdline.find(marker) != std::string::npos;
    }
    known = {program, all};
    return all;
}

} // namespace tessvane::bench_support
