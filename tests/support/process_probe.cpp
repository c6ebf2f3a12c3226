/*
 * Finds out from kill and the Linux /proc folder whether processes have ended. process_gone is the
 * basic test; wait_process_gone repeats it, and processes_mentioning uses it to leave out zombies.
 * The waiting functions look first and check their deadline afterwards, so even a wait of zero
 * seconds gets one look. Deadlines use the steady clock, which changes to the system time do not
 * affect.
 */
#include "support/process_probe.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tessvane::test {

bool process_gone(long pid) {
    // Signal 0 delivers nothing and only checks the id. Other errors, such as a lack of
    // permission, mean that the process exists, so /proc decides.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true; // vanished between the two looks
    }
    // The program name stands in parentheses and may contain some itself, so the last one counts.
    // In "42 (a) b) Z 1" the state is the Z two places after it.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool wait_process_gone(long pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!process_gone(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

long wait_for_number(const char* path, int line, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Opening the file anew in each round lets it appear or grow while waiting.
        std::ifstream in(path);
        std::vector<std::string> lines;
        std::string text;
        while (std::getline(in, text)) {
            if (in.eof()) {
                break; // no line ending yet: still being written
            }
            lines.push_back(text);
        }
        if (static_cast<int>(lines.size()) > line &&
            !lines[static_cast<std::size_t>(line)].empty()) {
            return std::stol(lines[static_cast<std::size_t>(line)]);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<long> processes_mentioning(const std::string& needle) {
    std::vector<long> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // The process may end while it is being read (ESRCH): read with plain calls and keep
        // whatever arrived.
        std::string arguments;
        const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            arguments.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        const long pid = std::stol(name);
        // The arguments are separated by zero bytes, so a needle with a space matches only inside
        // one argument. The calling process is not left out, and its own arguments can match too.
        if (arguments.find(needle) != std::string::npos && !process_gone(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

std::vector<long> wait_none_mentioning(const std::string& needle, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<long> left = processes_mentioning(needle);
        // At the deadline the last list is returned as it is, so an empty result means success.
        if (left.empty() || std::chrono::steady_clock::now() >= deadline) {
            return left;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace tessvane::test
