#ifdef _WIN32
#include "platform/job_object.h"
#include "platform/pipe.h"
#include "platform/shared_memory.h"
#include "platform/win/win_error.h"
#include "platform/win/win_includes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tessvane {

namespace {

// Rights and constants the job code relies on, with the values it was written against.
constexpr DWORD child_access = PROCESS_TERMINATE | PROCESS_SET_QUOTA;
constexpr DWORD engine_access = SYNCHRONIZE | PROCESS_TERMINATE;
static_assert(child_access == 0x101);
static_assert(engine_access == 0x100001);
static_assert(JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE == 0x2000);
static_assert(JobObjectExtendedLimitInformation == 9);
static_assert(WAIT_TIMEOUT == 0x102);

constexpr UINT engine_exit_code = 1;

// NativeHandle keeps -1 (INVALID_HANDLE_VALUE) for "no handle"; 0 (NULL) is never one either.
bool is_open(NativeHandle handle) noexcept {
    return handle != -1 && handle != 0;
}

HANDLE as_handle(NativeHandle handle) noexcept {
    return reinterpret_cast<HANDLE>(handle);
}

NativeHandle as_native(HANDLE handle) noexcept {
    return reinterpret_cast<NativeHandle>(handle);
}

void close_native(NativeHandle& handle) noexcept {
    if (is_open(handle)) {
        ::CloseHandle(as_handle(handle));
    }
    handle = -1;
}

// A process id as Windows takes it; 0 when `pid` cannot be one.
DWORD process_id(std::int64_t pid) noexcept {
    if (pid <= 0 || pid > static_cast<std::int64_t>(std::numeric_limits<DWORD>::max())) {
        return 0;
    }
    return static_cast<DWORD>(pid);
}

// Largest block handed to one ReadFile/WriteFile call.
constexpr DWORD io_block = DWORD{1} << 30;

} // namespace

// ---- Pipe -----------------------------------------------------------------------------------

Pipe Pipe::create() {
    // Neither end is inheritable; Process::start marks the ends listed in `inherit` and passes
    // only those to the child through its handle list.
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) {
        throw_last_windows_error("CreatePipe");
    }
    Pipe pipe;
    pipe.read_ = as_native(read_end);
    pipe.write_ = as_native(write_end);
    return pipe;
}

Pipe::Pipe(Pipe&& other) noexcept
    : read_(std::exchange(other.read_, -1)), write_(std::exchange(other.write_, -1)) {}

Pipe& Pipe::operator=(Pipe&& other) noexcept {
    if (this != &other) {
        close_native(read_);
        close_native(write_);
        read_ = std::exchange(other.read_, -1);
        write_ = std::exchange(other.write_, -1);
    }
    return *this;
}

Pipe::~Pipe() {
    close_native(read_);
    close_native(write_);
}

void Pipe::close_read() noexcept {
    close_native(read_);
}

void Pipe::write_and_close(const std::string& bytes) {
    NativeHandle end = std::exchange(write_, -1);
    if (!is_open(end)) {
        throw_windows_error_code("pipe write", ERROR_INVALID_HANDLE);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD block =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, io_block));
        DWORD written = 0;
        if (!::WriteFile(as_handle(end), bytes.data() + done, block, &written, nullptr)) {
            // ERROR_NO_DATA or ERROR_BROKEN_PIPE when the reader has closed its end.
            const DWORD code = ::GetLastError();
            close_native(end);
            throw_windows_error_code("pipe write", code);
        }
        done += written;
    }
    close_native(end);
}

std::string read_all_and_close(NativeHandle handle) {
    if (!is_open(handle)) {
        throw_windows_error_code("pipe read", ERROR_INVALID_HANDLE);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(as_handle(handle), buffer, sizeof buffer, &got, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_BROKEN_PIPE) {
                break; // every write end is closed: the end of the data
            }
            close_native(handle);
            throw_windows_error_code("pipe read", code);
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    close_native(handle);
    return bytes;
}

NativeHandle parse_handle(const std::string& text) {
    // The parent writes handle values with std::to_string: plain decimal digits.
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (text.empty() || error != std::errc() || end != last || value == 0 ||
        value > static_cast<std::uint64_t>(std::numeric_limits<NativeHandle>::max())) {
        return -1;
    }
    return static_cast<NativeHandle>(value);
}

// ---- SharedMemory ---------------------------------------------------------------------------

SharedMemory SharedMemory::create(std::size_t size) {
    // A mapping backed by the paging file; the system hands out its pages zero-filled.
    const auto size64 = static_cast<std::uint64_t>(size);
    HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                          static_cast<DWORD>(size64 >> 32),
                                          static_cast<DWORD>(size64 & 0xFFFFFFFFu), nullptr);
    if (mapping == nullptr) {
        throw_last_windows_error("CreateFileMappingW");
    }
    return attach(as_native(mapping), size);
}

SharedMemory SharedMemory::attach(NativeHandle handle, std::size_t size) {
    if (!is_open(handle)) {
        throw_windows_error_code("MapViewOfFile", ERROR_INVALID_HANDLE);
    }
    // An inherited handle arrives inheritable; keep it out of any process started from here on.
    ::SetHandleInformation(as_handle(handle), HANDLE_FLAG_INHERIT, 0);
    void* data = ::MapViewOfFile(as_handle(handle), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
    if (data == nullptr) {
        const DWORD code = ::GetLastError();
        close_native(handle);
        throw_windows_error_code("MapViewOfFile", code);
    }
    SharedMemory memory;
    memory.data_ = data;
    memory.size_ = size;
    memory.handle_ = handle;
    return memory;
}

void SharedMemory::release() noexcept {
    if (data_ != nullptr) {
        ::UnmapViewOfFile(data_);
        data_ = nullptr;
    }
    size_ = 0;
    close_native(handle_);
}

// ---- Job object -----------------------------------------------------------------------------

WindowsJob::WindowsJob(std::int64_t pid, std::uint64_t process_memory_limit) {
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);

    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (process_memory_limit != 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = static_cast<SIZE_T>(process_memory_limit);
    }

    const DWORD id = process_id(pid);
    HANDLE process = id != 0 ? ::OpenProcess(child_access, FALSE, id) : nullptr;

    if (job != nullptr && process != nullptr &&
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
        ::AssignProcessToJobObject(job, process)) {
        handle_ = job;
    } else if (job != nullptr) {
        // The child runs without a job; close() still ends the engines it reports.
        ::CloseHandle(job);
    }
    if (process != nullptr) {
        ::CloseHandle(process);
    }
}

WindowsJob::~WindowsJob() {
    close();
}

void WindowsJob::own(std::int64_t pid) {
    const DWORD id = process_id(pid);
    if (id == 0) {
        return;
    }
    // An engine that has already ended cannot be opened and is not kept.
    HANDLE process = ::OpenProcess(engine_access, FALSE, id);
    if (process == nullptr) {
        return;
    }
    try {
        processes_.push_back(process);
    } catch (...) {
        ::CloseHandle(process);
        throw;
    }
}

void WindowsJob::close() noexcept {
    for (void* process : processes_) {
        if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process, engine_exit_code);
        }
        ::CloseHandle(process);
    }
    processes_.clear();
    if (handle_ != nullptr) {
        // Kill-on-close: closing the last handle ends every process still in the job.
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
}

// ---- Engine groups: the job object covers engines on Windows --------------------------------

EngineGroups::~EngineGroups() = default;

void EngineGroups::own(std::int64_t) {}

void EngineGroups::close() noexcept {}

// ---- This program ---------------------------------------------------------------------------

std::string current_executable() {
    // GetModuleFileNameW truncates to the buffer and returns its full size when the path does
    // not fit; grow until it does, up to the longest path Windows has.
    constexpr std::size_t longest = 32768;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return wide_to_utf8(buffer);
        }
        if (buffer.size() >= longest) {
            return {};
        }
        buffer.assign(std::min(buffer.size() * 2, longest), L'\0');
    }
}

} // namespace tessvane
#endif
