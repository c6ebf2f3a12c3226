/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary function call from the Qt event loop. The
 * ExitSignalWatch constructor makes a non-blocking socket pair, attaches a notifier to the reading
 * end, publishes the writing end in signal_socket and then installs the handlers, so that a caught
 * signal has somewhere to go. Destruction puts the previous handlers back before it withdraws and
 * closes the sockets. catch_stop_signals stands apart and installs a plain handler directly.
 */
#ifndef _WIN32
// A self-pipe: the handler writes the signal's number into a socket pair, and a socket notifier
// on the Qt thread reads it and makes the call.

#include "base/errors.h"
#include "base/texts.h"
#include "platform/exit_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessvane {

namespace {

constexpr std::array<int, 3> watched = {SIGTERM, SIGINT, SIGHUP};

// The write end of the watch's socket pair, or -1 while no watch exists.
volatile std::sig_atomic_t signal_socket = -1;

extern "C" void on_exit_signal(int number) {
    // The interrupted code may be about to read its own errno, which write() can change, so the
    // value is put back at the end.
    const int saved = errno;
    const int socket = signal_socket;
    if (socket >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full socket already holds a signal that has not been taken yet.
        [[maybe_unused]] const ssize_t written = ::write(socket, &byte, 1);
    }
    errno = saved;
}

void set_flags(int descriptor) {
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status < 0 || ::fcntl(descriptor, F_SETFL, status | O_NONBLOCK) < 0 ||
        ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) < 0) {
        const int error_number = errno;
        throw_system_error(text(Texts::tr("无法监听结束信号")), error_number);
    }
}

} // namespace

struct ExitSignalWatch::State {
    std::array<int, 2> sockets{-1, -1};
    std::array<struct sigaction, watched.size()> previous{};
    // Counts the handlers replaced so far. If the second sigaction fails it is 1, and the
    // destructor restores only SIGTERM.
    std::size_t installed = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~State() {
        for (std::size_t i = 0; i < installed; ++i) {
            ::sigaction(watched[i], &previous[i], nullptr);
        }
        signal_socket = -1;
        // The notifier goes before its descriptor is closed, so that Qt does not go on watching a
        // closed or reused number.
        notifier.reset();
        for (const int socket : sockets) {
            if (socket >= 0) {
                ::close(socket);
            }
        }
    }
};

ExitSignalWatch::ExitSignalWatch(std::function<void()> on_signal)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, state.sockets.data()) != 0) {
        const int error_number = errno;
        throw_system_error(text(Texts::tr("无法监听结束信号")), error_number);
    }
    set_flags(state.sockets[0]);
    set_flags(state.sockets[1]);

    const int reading = state.sockets[0];
    state.notifier = std::make_unique<QSocketNotifier>(reading, QSocketNotifier::Read);
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated,
                     [reading, call = std::move(on_signal)] {
                         std::array<unsigned char, 64> bytes{};
                         bool any = false;
                         // Reads until the empty socket makes read() fail, which needs the
                         // non-blocking mode. Several signals waiting together, such as two
                         // SIGINTs, thus lead to one call.
                         while (::read(reading, bytes.data(), bytes.size()) > 0) {
                             any = true;
                         }
                         if (any) {
                             call();
                         }
                     });
    signal_socket = state.sockets[1];

    struct sigaction action {};
    action.sa_handler = on_exit_signal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : watched) {
        if (::sigaction(number, &action, &state.previous[state.installed]) != 0) {
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法监听结束信号")), error_number);
        }
        ++state.installed;
    }
}

ExitSignalWatch::~ExitSignalWatch() = default;

void catch_stop_signals(void (*handler)(int)) {
    for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
        std::signal(number, handler);
    }
}

} // namespace tessvane
#endif
