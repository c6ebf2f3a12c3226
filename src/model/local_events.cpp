/*
 * Two event channels within one process: a bounded queue guarded by a mutex, and a callback run
 * during the send. In both, try_send turns an exception into false, because one leaving a noexcept
 * function would end the program.
 */
#include "model/local_events.h"

namespace tessvane {

bool LocalEventQueue::try_send(const Event& event) noexcept {
    try {
        std::lock_guard lock(mutex_);
        if (closed_ || queue_.size() >= capacity_) {
            return false;
        }
        queue_.push_back(event);
        return true;
    } catch (...) {
        return false;
    }
}

void LocalEventQueue::close() noexcept {
    std::lock_guard lock(mutex_);
    // Events already queued stay and can still be drained.
    closed_ = true;
}

std::vector<Event> LocalEventQueue::drain(std::size_t max) {
    std::lock_guard lock(mutex_);
    std::vector<Event> out;
    while (!queue_.empty() && out.size() < max) {
        out.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return out;
}

bool CallbackChannel::try_send(const Event& event) noexcept {
    try {
        callback_(event);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tessvane
