#ifdef _WIN32
#include "platform/exit_signals.h"

#include <csignal>

namespace tessvane {

// Windows asks a program with windows to end through them (WM_QUERYENDSESSION, WM_CLOSE), and
// Qt turns that into a close of the window; there is nothing to watch here.
struct ExitSignalWatch::State {};

ExitSignalWatch::ExitSignalWatch(std::function<void()> /*on_signal*/) {}

ExitSignalWatch::~ExitSignalWatch() = default;

void catch_stop_signals(void (*handler)(int)) {
    for (const int number : {SIGINT, SIGBREAK, SIGTERM}) {
        std::signal(number, handler);
    }
}

} // namespace tessvane
#endif
