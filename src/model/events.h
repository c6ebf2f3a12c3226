#pragma once
// The two ends a job shares with its supervisor: the cancel event (read here) and the event
// channel (written here). Both are implemented elsewhere: in-process for tools and tests,
// across processes for the supervised child.

#include <cstdint>
#include <string>

namespace tessvane {

enum class EventKind { Log, Progress, Pid };

struct Event {
    EventKind kind = EventKind::Log;
    std::string level;     // Log: "INFO" or "WARN"
    std::string text;      // Log and Progress
    double fraction = 0.0; // Progress: in [0, 0.99]
    std::int64_t pid = 0;  // Pid
};

// The read side of the cancel event. Only goes from clear to set.
class CancelSignal {
public:
    virtual ~CancelSignal() = default;
    virtual bool is_set() const noexcept = 0;
};

// The write side of the event channel. try_send never blocks; it returns false when the event
// was dropped because the channel was full or closed.
class EventChannel {
public:
    virtual ~EventChannel() = default;
    virtual bool try_send(const Event& event) noexcept = 0;
    // Stops accepting events; never waits for undelivered ones.
    virtual void close() noexcept {}
};

} // namespace tessvane
