#pragma once
// A one-way pipe whose read end a child process inherits.

#include "platform/process.h"

#include <string>

namespace tessvane {

class Pipe {
public:
    // Both ends close on exec; list read_end() in ProcessOptions::inherit to hand it over.
    static Pipe create();
    Pipe() = default;
    Pipe(Pipe&& other) noexcept;
    Pipe& operator=(Pipe&& other) noexcept;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe();

    NativeHandle read_end() const noexcept { return read_; }
    void close_read() noexcept;
    // Writes all bytes, then closes the write end so the reader sees the end. Throws
    // SystemError (for example when the reader has gone); never raises SIGPIPE.
    void write_and_close(const std::string& bytes);

private:
    NativeHandle read_ = -1;
    NativeHandle write_ = -1;
};

// Reads a handed-over pipe end to its end and closes it. Throws SystemError.
std::string read_all_and_close(NativeHandle handle);

// Parses a handle number passed on a command line; -1 when the text is not one.
NativeHandle parse_handle(const std::string& text);

} // namespace tessvane
