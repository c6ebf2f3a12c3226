/*
 * Starts child processes, then waits for, ends and releases them through the process handle, and
 * searches PATH for programs. Process::start turns the options into a quoted command line,
 * standard handles, a list of inheritable handles and an optional environment block, and gives
 * them all to CreateProcessW. The resulting Process keeps its handle and process id until close,
 * and wait_for stores the exit code that terminate and close check before ending anything.
 */
#ifdef _WIN32
#include "platform/process.h"

#include "base/errors.h"
#include "platform/win/win_error.h"
#include "platform/win/win_handle.h"
#include "platform/win/win_includes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessvane {

namespace {

// Owns the memory of a process attribute list and the list set up inside it. list_ points into
// buffer_, so the buffer must not be resized after construction, and a copy would point into
// another object's memory.
class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T size = 0;
        // This call is expected to fail; it only reports the number of bytes needed.
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        buffer_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list_, count, 0, &size)) {
            throw_windows_error_code("InitializeProcThreadAttributeList", GetLastError());
        }
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    ~AttributeList() { DeleteProcThreadAttributeList(list_); }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept { return list_; }

private:
    std::vector<unsigned char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Appends one argument so that CommandLineToArgvW and the C runtime read it back unchanged.
void append_argument(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) {
        line += L' ';
    }
    // Backslashes alone need no quoting, since they are special only before a quote. An empty
    // argument is written as "" or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b
            // is written as "a\\\"b".
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

// The name of an environment entry "NAME=value"; a leading "=" belongs to the name ("=C:").
std::wstring_view variable_name(std::wstring_view entry) {
    // The search starts at index 1, so "=C:=C:\dir" gives "=C:" and "PATH=x" gives "PATH".
    return entry.substr(0, entry.find(L'=', 1));
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The environment block of a child whose TMP and TEMP name `temp_folder`: this process's
// variables with those two replaced, sorted by name without regard to case as CreateProcessW
// expects, each ended by a NUL and the block by one more. Empty when `temp_folder` is empty:
// the child then inherits this process's environment as it is.
std::wstring environment_block(const std::filesystem::path& temp_folder) {
    if (temp_folder.empty()) {
        return {};
    }
    std::vector<std::wstring> entries;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        // The strings lie one after another, each with its own NUL; an empty one marks the end.
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            const std::wstring_view name = variable_name(entry);
            // The old values are left out in any letter case, so each name occurs once after the
            // new ones are added.
            if (!same_name(name, L"TMP") && !same_name(name, L"TEMP")) {
                entries.emplace_back(entry);
            }
        }
        FreeEnvironmentStringsW(strings);
    }
    std::filesystem::path folder = temp_folder;
    folder.make_preferred();
    entries.push_back(L"TMP=" + folder.native());
    entries.push_back(L"TEMP=" + folder.native());
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::wstring_view x = variable_name(a);
        const std::wstring_view y = variable_name(b);
        return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                    static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

} // namespace

Process Process::start(const ProcessOptions& launch) {
    if (launch.args.empty()) {
        throw std::invalid_argument("Process::start: empty argument list");
    }
    std::wstring line;
    for (const std::string& arg : launch.args) {
        append_argument(line, utf8_to_wide(arg));
    }

    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;

    // Reading from NUL gives the child an immediate end of input.
    WinHandle in(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid()) {
        throw_windows_error_code("NUL", GetLastError());
    }
    const bool to_null = launch.output.empty();
    // CREATE_ALWAYS empties an output file left from before. Sharing lets others read, write or
    // delete the file while the child holds it.
    WinHandle out(CreateFileW(to_null ? L"NUL" : launch.output.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                              to_null ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    if (!out.valid()) {
        // The error is saved first because converting the path could change it.
        const DWORD error = GetLastError();
        throw_windows_error_code(to_null ? "NUL" : wide_to_utf8(launch.output.native()), error);
    }

    // Only the listed handles are inherited, whatever else happens to be inheritable.
    std::vector<HANDLE> handles{in.get(), out.get()};
    for (NativeHandle h : launch.inherit) {
        HANDLE handle = reinterpret_cast<HANDLE>(h);
        // A handle the caller repeats, or one equal to a standard handle, is listed once.
        if (std::find(handles.begin(), handles.end(), handle) == handles.end()) {
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            handles.push_back(handle);
        }
    }
    AttributeList attributes(1);
    // The attribute list keeps a pointer to the array, not a copy. handles must therefore stay
    // unchanged until CreateProcessW returns, and it is declared before attributes so that it
    // outlives them.
    if (!UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   handles.data(), handles.size() * sizeof(HANDLE), nullptr,
                                   nullptr)) {
        throw_windows_error_code("UpdateProcThreadAttribute", GetLastError());
    }

    STARTUPINFOEXW startup{};
    // The size is that of the extended structure, which must go with EXTENDED_STARTUPINFO_PRESENT.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in.get();
    startup.StartupInfo.hStdOutput = out.get();
    // Both streams use one handle and so one file position, which keeps them from overwriting each
    // other.
    startup.StartupInfo.hStdError = out.get();
    startup.lpAttributeList = attributes.get();
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
    if (launch.detached) {
        startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
        flags |= CREATE_NO_WINDOW;
    }

    std::wstring environment = environment_block(launch.temp_folder);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets a mutable buffer. Handle
    // inheritance must be TRUE for the handle list to work, and a null environment passes on this
    // process's own.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                        environment.empty() ? nullptr : environment.data(), nullptr,
                        &startup.StartupInfo, &info)) {
        throw_windows_error_code(launch.args[0], GetLastError());
    }
    CloseHandle(info.hThread);

    Process process;
    process.pid_ = static_cast<std::int64_t>(info.dwProcessId);
    process.handle_ = reinterpret_cast<NativeHandle>(info.hProcess);
    return process;
}

namespace {

// The value of an environment variable; empty when unset.
std::wstring environment_text(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // The first size counts the terminator, the second length does not. If the variable grew
    // between the calls, the result is empty.
    value.resize(length < size ? length : 0);
    return value;
}

// Splits at semicolons, strips one pair of surrounding quotes and drops empty items: C:\a;;"C:\b
// c" gives C:\a and C:\b c.
std::vector<std::wstring> split_list(const std::wstring& text) {
    std::vector<std::wstring> items;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(L';', begin);
        std::wstring item = text.substr(begin, end == std::wstring::npos ? end : end - begin);
        if (item.size() >= 2 && item.front() == L'"' && item.back() == L'"') {
            item = item.substr(1, item.size() - 2);
        }
        if (!item.empty()) {
            items.push_back(std::move(item));
        }
        if (end == std::wstring::npos) {
            return items;
        }
        begin = end + 1;
    }
}

bool ends_with_no_case(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           CompareStringOrdinal(text.data() + (text.size() - tail.size()),
                                static_cast<int>(tail.size()), tail.data(),
                                static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

// Returns the first match, by PATH order and then by PATHEXT order within a folder, or an empty
// string. Only bare names are looked up; one with a separator or a colon is refused.
std::string find_program_on_path(const std::string& name) {
    try {
        const std::wstring program = utf8_to_wide(name);
        if (program.empty() || program.find_first_of(L"\\/:") != std::wstring::npos) {
            return {};
        }
        std::wstring extensions_text = environment_text(L"PATHEXT");
        if (extensions_text.empty()) {
            extensions_text = L".COM;.EXE;.BAT;.CMD";
        }
        const std::vector<std::wstring> extensions = split_list(extensions_text);
        std::vector<std::wstring> names;
        for (const std::wstring& extension : extensions) {
            // A name that already has a listed extension is tried only as it stands, and names
            // built so far are dropped. With .COM;.EXE, "tool.exe" first adds "tool.exe.COM", then
            // leaves just "tool.exe".
            if (ends_with_no_case(program, extension)) {
                names = {program};
                break;
            }
            names.push_back(program + extension);
        }
        for (std::wstring folder : split_list(environment_text(L"PATH"))) {
            // split_list drops empty items, so back() has a character to read.
            if (folder.back() != L'\\' && folder.back() != L'/') {
                folder += L'\\';
            }
            for (const std::wstring& candidate : names) {
                const std::wstring full = folder + candidate;
                const DWORD attributes = GetFileAttributesW(full.c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    return wide_to_utf8(full);
                }
            }
        }
    } catch (...) {
        // Out of memory while building names: nothing found.
    }
    return {};
}

bool running_as_root() noexcept {
    return false;
}

// Ends this process at once, running no destructors or exit handlers; _Exit is reached only if the
// first call returns.
void kill_parent_and_self() noexcept {
    ::TerminateProcess(::GetCurrentProcess(), 137);
    std::_Exit(137);
}

NativeHandle Process::native_handle() const noexcept {
    return handle_;
}

bool Process::poll() {
    return wait_for(0.0);
}

// Returns true when the child has ended or no handle is held, and false on timeout. Negative
// seconds wait without limit.
bool Process::wait_for(double seconds) {
    if (exit_code_ || !handle_) {
        return true;
    }
    DWORD timeout = INFINITE;
    if (seconds >= 0.0) {
        // Rounding up keeps a short wait from becoming a mere poll: 0.0004 s gives 1 ms. The cap
        // is one below INFINITE, so a huge finite wait stays finite.
        timeout = static_cast<DWORD>(std::min(std::ceil(seconds * 1000.0), 4294967294.0));
    }
    const HANDLE h = reinterpret_cast<HANDLE>(handle_);
    const DWORD r = WaitForSingleObject(h, timeout);
    if (r == WAIT_TIMEOUT) {
        return false;
    }
    if (r != WAIT_OBJECT_0) {
        throw_windows_error_code("WaitForSingleObject", GetLastError());
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(h, &code)) {
        throw_windows_error_code("GetExitCodeProcess", GetLastError());
    }
    // Once stored, later calls return at once and terminate leaves the process alone.
    exit_code_ = static_cast<int>(code);
    return true;
}

void Process::terminate_group() noexcept {
    // Processes the child started are ended through the job object that holds them.
}

// Only requests the end and does not wait; exit_code_ stays unset until wait_for sees the result.
void Process::terminate() noexcept {
    if (handle_ && !exit_code_) {
        TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
    }
}

void Process::kill() noexcept {
    terminate();
}

// Ends a child not yet known to have ended, waits up to the given time and closes the handle even
// when that wait fails, which is reported as false. With no handle it returns true, so a second
// call does nothing.
bool Process::close(double seconds) noexcept {
    bool ended = true;
    if (handle_) {
        const HANDLE h = reinterpret_cast<HANDLE>(handle_);
        if (!exit_code_) {
            TerminateProcess(h, 1);
            // Negative seconds mean no wait here, unlike in wait_for.
            const double ms = std::max(0.0, seconds) * 1000.0;
            ended = WaitForSingleObject(h, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
        }
        CloseHandle(h);
    }
    handle_ = 0;
    pid_ = 0;
    // The exit code is lost here, so callers must read it before closing.
    exit_code_.reset();
    return ended;
}

} // namespace tessvane
#endif
