#pragma once
// A child process started from an argument list, with no command interpreter in between.
//
// Ownership: a Process owns its child until the child has been reaped. Destroying (or assigning
// over) a Process whose child has not been reaped yet kills the child's process group (POSIX) or
// the child (Windows) and reaps it, so no running child and no zombie is left behind; a child
// that survives the kill for Process::reap_wait seconds is given up (see close()). A child that
// was already reaped by poll()/wait_for() is left alone, and so is whatever it started.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessvane {

// An OS handle as an integer: a file descriptor on POSIX systems, a HANDLE on Windows.
using NativeHandle = std::intptr_t;

struct ProcessOptions {
    // args[0] is the program (a path, or a bare name looked up on the search path); each element
    // reaches the program as one argument. UTF-8.
    std::vector<std::string> args;
    // Standard output and standard error both go into this file, created or truncated. Empty: the
    // null device.
    std::filesystem::path output;
    // Handles the child inherits under the same value (for example one end of a pipe; on POSIX
    // systems a descriptor above 2). Every other handle of this process stays closed in the child.
    // The caller keeps ownership.
    std::vector<NativeHandle> inherit;
    // POSIX: the child calls setsid() and so leads a process group of its own.
    // Windows: the child gets a hidden window and no console (CREATE_NO_WINDOW).
    bool detached = true;
    // POSIX: the child's address-space ceiling in bytes, so that an allocation beyond it fails
    // inside the child instead of exhausting the machine. It is the soft RLIMIT_AS (at most the
    // hard limit, which stays as inherited), so the child can give the programs it starts a
    // ceiling of their own. 0: none of its own; the soft limit is raised to the hard limit, so a
    // program started by a bound process is not bound by that process's ceiling.
    // Windows: not applied here; a job object's process memory limit takes that role.
    std::uint64_t address_space_limit = 0;
    // Linux: the child is killed when the thread that started it ends (also when this whole
    // process is killed), and never starts at all when this process is already gone by the
    // time it would. Other systems: ignored; on Windows a kill-on-close job object takes that
    // role.
    bool end_with_parent = false;
    // When not empty, the child's folder for temporary files: TMPDIR (POSIX) or TMP and TEMP
    // (Windows) name it in the child's environment, which is otherwise this process's own.
    std::filesystem::path temp_folder{};
};

class Process {
public:
    // Starts the program with standard input from the null device. Throws SystemError when the
    // output file cannot be created or the program cannot be started (not found, not executable),
    // with the OS's description; std::invalid_argument when `args` is empty.
    static Process start(const ProcessOptions& launch);

    Process() = default; // owns nothing
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    bool valid() const noexcept { return pid_ > 0; }
    std::int64_t pid() const noexcept { return pid_; }
    // Windows: the process HANDLE (still owned by this object); POSIX: the pid.
    NativeHandle native_handle() const noexcept;

    // Non-blocking: reaps the child if it has ended. Returns true once it has ended.
    bool poll();
    bool running() { return !poll(); }
    // Waits up to `seconds` (negative: without limit) for the child to end. Returns true once it
    // has ended.
    bool wait_for(double seconds);
    // The exit status once the child has ended: the code it exited with, or the negated signal
    // number when a signal ended it (POSIX). nullopt while it runs.
    std::optional<int> exit_code() const noexcept { return exit_code_; }

    // Ask to end / force to end. They do nothing once the child has ended; errors are ignored.
    // terminate_group sends SIGTERM to the child's whole process group (POSIX; a no-op on
    // Windows, where a job object takes that role).
    void terminate_group() noexcept;
    void terminate() noexcept;
    void kill() noexcept;

    // Seconds that close() and the destructor wait for a killed child to be reaped.
    static constexpr double reap_wait = 5.0;
    // Kills the child's process group (POSIX) and the child if it still runs, and waits up to
    // `seconds` for it to end. Afterwards this object owns nothing. Returns false when the child
    // survived the kill that long (a process stuck in the kernel, for example): it is then left
    // behind, never signalled again and not waited for any more.
    bool close(double seconds = reap_wait) noexcept;

private:
    void release() noexcept { close(); }

    std::int64_t pid_ = 0;
    NativeHandle handle_ = 0; // Windows process handle
    std::optional<int> exit_code_;
};

// The first executable file called `name` (a bare program name, UTF-8) in the folders of the
// search path, or empty text when there is none. Windows also tries `name` with each of the
// executable extensions of PATHEXT unless it already ends with one of them. A search path that is
// set but empty holds no folders; an unset one means "/bin:/usr/bin" on POSIX systems. Never
// throws.
std::string find_program_on_path(const std::string& name);

// Whether this process runs with the superuser's rights: an effective user id of 0 on POSIX
// systems; always false on Windows.
bool running_as_root() noexcept;

// Kills the process that started this one, then this one, at once and without clean-up: the
// crash points of the tests (crash_point.h). Windows ends only this process.
[[noreturn]] void kill_parent_and_self() noexcept;

} // namespace tessvane
