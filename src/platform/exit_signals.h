#pragma once
// The signals by which a session or a terminal asks a program to end (SIGTERM at logout or
// shutdown, SIGINT, SIGHUP), taken to the Qt thread so that the program can end the way its user
// would end it instead of vanishing mid-work.

#include <functional>
#include <memory>

namespace tessvane {

// Calls `handler` (which may only do what a signal handler may) with the signal's number when the
// terminal or the system asks a console program to end: SIGHUP, SIGINT and SIGTERM on POSIX
// systems; Ctrl+C, Ctrl+Break and SIGTERM on Windows.
void catch_stop_signals(void (*handler)(int));

class ExitSignalWatch {
public:
    // From now on SIGTERM, SIGINT and SIGHUP no longer end the process: each one calls
    // `on_signal` from this thread's event loop (never from the signal handler itself); signals
    // that arrive together may be one call. The handlers that were there before come back when
    // the watch ends. One watch at a time per process; needs the Qt application object. Throws
    // SystemError when the watch cannot be set up. Windows: does nothing, since its programs are
    // asked to end through their windows, which Qt turns into a close.
    explicit ExitSignalWatch(std::function<void()> on_signal);
    ~ExitSignalWatch();
    ExitSignalWatch(const ExitSignalWatch&) = delete;
    ExitSignalWatch& operator=(const ExitSignalWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tessvane
