#pragma once
// Error kinds of the engine. Every message is the user-facing text (UTF-8, Simplified Chinese
// where the system has its own wording; a library's or the OS's own description otherwise).

#include <stdexcept>
#include <string>

namespace tessvane {

// A failure shown to the user as the document's failure reason.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A stop the user asked for. Never reported as a failure, and on purpose not an Error: a
// handler for failures lets a stop pass. Handlers for std::exception must let it pass too.
class Cancelled : public std::exception {
public:
    Cancelled(); // "已停止" in the interface language
    explicit Cancelled(const std::string& message) : message_(message) {}
    const char* what() const noexcept override { return message_.what(); }

private:
    std::runtime_error message_; // holds the text; copies without throwing
};

// An operating-system failure; keeps the errno value.
class SystemError : public Error {
public:
    SystemError(const std::string& message, int code) : Error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// The readable name of an exception's type ("tessvane::Error", "std::bad_alloc").
std::string error_kind_name(const std::exception& error);

// Builds a SystemError from errno: "<what>: <strerror>". Take errno before `what` is made:
// making a text may change it.
[[noreturn]] void throw_system_error(const std::string& what, int code);

} // namespace tessvane
