#pragma once
// Keeps a document's processes from outliving it.
//
// WindowsJob ties the document-job child and the engine processes it reports to one Windows job
// object that ends them all when it is closed. Off Windows it does nothing.
//
// EngineGroups does the same for the engine processes a child reports on POSIX systems, where
// every engine leads a process group of its own: close() kills each reported group whose leader
// is still the process that was reported (not a later process with a reused id). On Windows the
// job object covers them and it does nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace tessvane {

class WindowsJob {
public:
    // Binds the process `pid` to a new kill-on-close job object; nothing is reported on failure.
    // `process_memory_limit` (bytes, 0: none) caps the memory each process of the job may commit.
    explicit WindowsJob(std::int64_t pid, std::uint64_t process_memory_limit = 0);
    ~WindowsJob();
    WindowsJob(const WindowsJob&) = delete;
    WindowsJob& operator=(const WindowsJob&) = delete;

    // Takes an engine process into the job's lifetime.
    void own(std::int64_t pid);
    // Ends the engine processes that still run and closes the job. Harmless to call again.
    void close() noexcept;

private:
    void* handle_ = nullptr;
    std::vector<void*> processes_;
};

class EngineGroups {
public:
    EngineGroups() = default;
    ~EngineGroups();
    EngineGroups(const EngineGroups&) = delete;
    EngineGroups& operator=(const EngineGroups&) = delete;

    void own(std::int64_t pid);
    // Kills the process group of every reported engine that still runs. Harmless to call again.
    void close() noexcept;

private:
    struct Entry {
        std::int64_t pid;
        std::uint64_t start_time;
    };
    std::vector<Entry> engines_;
};

// Full path of this program's executable file.
std::string current_executable();

} // namespace tessvane
