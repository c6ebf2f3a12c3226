/*
 * Moves bytes and memory between processes and kills engine processes that are left over. Pipe
 * owns up to two descriptors, SharedMemory owns a mapping with its descriptor, and in both -1
 * marks a descriptor that is closed or given away. The pipes and memory files made here are
 * close-on-exec, so a started program sees one only if that flag is cleared for it. EngineGroups
 * remembers processes by pid and start time and kills them when it closes. The WindowsJob methods
 * do nothing on this platform.
 */
#ifndef _WIN32
#include "base/errors.h"
#include "platform/job_object.h"
#include "platform/pipe.h"
#include "platform/shared_memory.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace tessvane {

// ---- Pipe -----------------------------------------------------------------------------------

Pipe Pipe::create() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw_system_error("pipe", errno);
    }
    Pipe pipe;
    pipe.read_ = ends[0];
    pipe.write_ = ends[1];
    return pipe;
}

// The source is left with -1 in both ends, so its destructor does not close what moved here.
Pipe::Pipe(Pipe&& other) noexcept
    : read_(std::exchange(other.read_, -1)), write_(std::exchange(other.write_, -1)) {}

Pipe& Pipe::operator=(Pipe&& other) noexcept {
    // Without this check, assigning a pipe to itself would close its own ends.
    if (this != &other) {
        close_read();
        if (write_ >= 0) {
            ::close(static_cast<int>(write_));
        }
        read_ = std::exchange(other.read_, -1);
        write_ = std::exchange(other.write_, -1);
    }
    return *this;
}

Pipe::~Pipe() {
    close_read();
    if (write_ >= 0) {
        ::close(static_cast<int>(write_));
    }
}

void Pipe::close_read() noexcept {
    if (read_ >= 0) {
        ::close(static_cast<int>(read_));
        read_ = -1;
    }
}

namespace {

// Keeps SIGPIPE from this thread while it writes to a pipe whose reader may have gone: a write
// then fails with EPIPE instead of ending the whole process, whatever the process's own handling
// of the signal is. A SIGPIPE raised meanwhile is taken off the thread before the mask is put
// back, unless one was already pending before.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        // Noted before the signal is blocked: a SIGPIPE that was already pending is not ours to
        // remove.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalGuard() {
        if (raised_ && !was_pending_) {
            // A zero timeout takes a pending signal without waiting for one. The loop repeats only
            // on EINTR.
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        // This comes last, because unblocking while our SIGPIPE is still pending would deliver it.
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

    void note_broken_pipe() noexcept { raised_ = true; }

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool was_pending_ = false;
    bool raised_ = false;
};

} // namespace

void Pipe::write_and_close(const std::string& bytes) {
    // The descriptor leaves the object first, so that if a write throws, the destructor does not
    // close the same number again.
    const int fd = static_cast<int>(std::exchange(write_, -1));
    PipeSignalGuard guard;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the data. If the first call takes 65536 of 100000 bytes,
        // the next starts at offset 65536 with 34464 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int code = errno;
            if (code == EPIPE) {
                guard.note_broken_pipe();
            }
            ::close(fd);
            throw_system_error("pipe write", code);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Reads until end of file, which comes only when every copy of the write end is closed, so a
// caller still holding one would wait forever. The handle is closed on success and on failure
// alike.
std::string read_all_and_close(NativeHandle handle) {
    const int fd = static_cast<int>(handle);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            throw_system_error("pipe read", code);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

NativeHandle parse_handle(const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a non-negative decimal number: "12" gives 12, while "", "12x" and
    // "-3" give -1.
    if (text.empty() || end == nullptr || *end != '\0' || value < 0) {
        return -1;
    }
    return static_cast<NativeHandle>(value);
}

// ---- SharedMemory ---------------------------------------------------------------------------

SharedMemory SharedMemory::create(std::size_t size) {
    const int fd = ::memfd_create("tessvane-job", MFD_CLOEXEC);
    if (fd < 0) {
        throw_system_error("memfd_create", errno);
    }
    // A new memory file has length 0, and touching a mapped page beyond the end of the file raises
    // SIGBUS, so the size is set before mapping.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int code = errno;
        ::close(fd);
        throw_system_error("ftruncate", code);
    }
    return attach(fd, size);
}

// Takes ownership of the handle even when mapping fails, so create does not close it again.
// MAP_SHARED makes writes visible to every process that maps the same memory.
SharedMemory SharedMemory::attach(NativeHandle handle, std::size_t size) {
    const int fd = static_cast<int>(handle);
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        const int code = errno;
        ::close(fd);
        throw_system_error("mmap", code);
    }
    SharedMemory memory;
    memory.data_ = data;
    memory.size_ = size;
    memory.handle_ = fd;
    return memory;
}

// Each part is reset once freed, so calling this twice does no harm.
void SharedMemory::release() noexcept {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
        data_ = nullptr;
    }
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
    }
}

// ---- Job objects (Windows only) and engine groups -------------------------------------------

WindowsJob::WindowsJob(std::int64_t, std::uint64_t) {}
WindowsJob::~WindowsJob() = default;
void WindowsJob::own(std::int64_t) {}
void WindowsJob::close() noexcept {}

namespace {
// Start time of a process in clock ticks since boot (field 22 of /proc/PID/stat); 0 when the
// process does not exist.
std::uint64_t start_time_of(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or ")". In "7 (a) b) S 1"
    // the last ")" is the one that ends it, and the text two characters on starts at "S".
    const auto paren = text.rfind(')');
    if (paren == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(paren + 2));
    std::string field;
    // Fields after the command name start at field 3 (state); field 22 is the 20th of them.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            return std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return 0;
}
} // namespace

EngineGroups::~EngineGroups() {
    close();
}

void EngineGroups::own(std::int64_t pid) {
    // These values have a special meaning to kill(): negated, 1 would address every process we may
    // signal, and 0 our own group.
    if (pid <= 1) {
        return;
    }
    // A start time of 0 means the process is already gone, so there is nothing to remember.
    if (const auto start = start_time_of(pid); start != 0) {
        engines_.push_back({pid, start});
    }
}

void EngineGroups::close() noexcept {
    for (const auto& engine : engines_) {
        try {
            // A pid can be reused after its process ends, and the start time tells the two apart.
            // A vanished process gives 0, which matches no stored entry. The group is killed
            // first, then the process itself in case it leads no group.
            if (start_time_of(engine.pid) == engine.start_time) {
                ::kill(-static_cast<pid_t>(engine.pid), SIGKILL);
                ::kill(static_cast<pid_t>(engine.pid), SIGKILL);
            }
        } catch (...) {
        }
    }
    engines_.clear();
}

std::string current_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty string rather than an exception.
    return ec ? std::string() : path.string();
}

} // namespace tessvane
#endif
