#pragma once
// In-process implementations of the cancel event and the event channel, for tools and tests.

#include "model/events.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace tessvane {

class LocalCancel final : public CancelSignal {
public:
    bool is_set() const noexcept override { return flag_.load(std::memory_order_relaxed); }
    void set() noexcept { flag_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
};

// Bounded queue of `capacity` events; a full queue drops new events.
class LocalEventQueue final : public EventChannel {
public:
    explicit LocalEventQueue(std::size_t capacity = 128) : capacity_(capacity) {}
    bool try_send(const Event& event) noexcept override;
    void close() noexcept override;
    // Takes at most `max` waiting events, oldest first.
    std::vector<Event> drain(std::size_t max = 128);

private:
    std::mutex mutex_;
    std::deque<Event> queue_;
    std::size_t capacity_;
    bool closed_ = false;
};

// Hands every event to a callback at once (on the sending thread). The callback must not throw.
class CallbackChannel final : public EventChannel {
public:
    explicit CallbackChannel(std::function<void(const Event&)> callback)
        : callback_(std::move(callback)) {}
    bool try_send(const Event& event) noexcept override;

private:
    std::function<void(const Event&)> callback_;
};

} // namespace tessvane
