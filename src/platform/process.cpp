/*
 * Moves a child between Process objects so that only one of them owns it.
 */
#include "platform/process.h"

namespace tessvane {

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), handle_(other.handle_), exit_code_(other.exit_code_) {
    other.pid_ = 0;
    other.handle_ = 0;
    other.exit_code_.reset();
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Ends a child still held here before its pid is overwritten, which can block for up to
        // reap_wait seconds.
        release();
        pid_ = other.pid_;
        handle_ = other.handle_;
        exit_code_ = other.exit_code_;
        other.pid_ = 0;
        other.handle_ = 0;
        other.exit_code_.reset();
    }
    return *this;
}

Process::~Process() {
    release();
}

} // namespace tessvane
