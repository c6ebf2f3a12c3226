/*
 * Passes events from a child process to its supervisor, and a cancel flag the other way, through
 * shared memory without locks. try_send() fills a slot and then advances the written counter;
 * take() copies slots out and then advances the read counter. Each counter has one side that
 * changes it, and its release store pairs with the other side's acquire load, so neither side
 * touches a slot the other is using.
 */
#include "batch/job_channel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace tessvane {

namespace {

constexpr std::size_t text_bytes = 2000;

// Holds its data inline, without pointers, because an address from one process means nothing in
// the other.
struct Slot {
    std::uint32_t kind;
    char level[8];
    double fraction;
    std::int64_t pid;
    std::uint32_t length;
    char text[text_bytes];
};

// Length of the longest prefix of `text` of at most `limit` bytes that ends on a UTF-8
// character boundary.
std::size_t utf8_prefix(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // text[n] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut
    // would split a character. With a limit of 2000 and a three-byte character starting at byte
    // 1999, n steps back to 1999.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

} // namespace

// The counters only grow: their difference is the number of waiting events, and a counter modulo
// the capacity gives its slot.
struct JobChannel::Layout {
    std::atomic<std::uint32_t> cancel;
    std::atomic<std::uint64_t> written; // events put in so far
    std::atomic<std::uint64_t> read;    // events taken so far
    Slot slots[JobChannel::capacity];
};

// An atomic that is not lock-free may rely on a lock private to one process, which would not
// protect shared memory.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

JobChannel::Layout* JobChannel::layout() const noexcept {
    return static_cast<Layout*>(memory_.data());
}

JobChannel JobChannel::create() {
    JobChannel channel(SharedMemory::create(sizeof(Layout)));
    new (channel.memory_.data()) Layout{}; // the region is zero-filled; start the atomics' lives
    return channel;
}

JobChannel JobChannel::attach(NativeHandle handle) {
    return JobChannel(SharedMemory::attach(handle, sizeof(Layout)));
}

void JobChannel::set_cancel() noexcept {
    layout()->cancel.store(1, std::memory_order_release);
}

bool JobChannel::is_set() const noexcept {
    return layout()->cancel.load(std::memory_order_acquire) != 0;
}

bool JobChannel::try_send(const Event& event) noexcept {
    if (closed_) {
        return false;
    }
    Layout* l = layout();
    const std::uint64_t written = l->written.load(std::memory_order_relaxed);
    // With 130 written and 2 read the ring is full; after one more read the next event goes to
    // slot 130 % 128 = 2.
    if (written - l->read.load(std::memory_order_acquire) >= capacity) {
        return false;
    }
    Slot& slot = l->slots[written % capacity];
    slot.kind = static_cast<std::uint32_t>(event.kind);
    // At most seven bytes are copied over the zeros, so the level stays terminated: "WARNING"
    // fits, a longer one is cut.
    std::memset(slot.level, 0, sizeof slot.level);
    std::memcpy(slot.level, event.level.data(),
                std::min(event.level.size(), sizeof slot.level - 1));
    slot.fraction = event.fraction;
    slot.pid = event.pid;
    slot.length = static_cast<std::uint32_t>(utf8_prefix(event.text, text_bytes));
    std::memcpy(slot.text, event.text.data(), slot.length);
    // Must follow the slot's last write, or the reader could see a half-filled event.
    l->written.store(written + 1, std::memory_order_release);
    return true;
}

void JobChannel::close() noexcept {
    // Local to this object; the other process is not told.
    closed_ = true;
}

std::vector<Event> JobChannel::take(std::size_t max) {
    Layout* l = layout();
    std::vector<Event> events;
    std::uint64_t read = l->read.load(std::memory_order_relaxed);
    const std::uint64_t written = l->written.load(std::memory_order_acquire);
    while (read < written && events.size() < max) {
        const Slot& slot = l->slots[read % capacity];
        Event e;
        switch (slot.kind) {
        case static_cast<std::uint32_t>(EventKind::Log):
            e.kind = EventKind::Log;
            break;
        case static_cast<std::uint32_t>(EventKind::Progress):
            e.kind = EventKind::Progress;
            break;
        case static_cast<std::uint32_t>(EventKind::Pid):
            e.kind = EventKind::Pid;
            break;
        default:
            // Steps past the slot, or the loop would meet it again forever. It does not count
            // towards max.
            ++read;
            continue; // unknown kinds are ignored
        }
        // Both copies are bounded by the slot's own arrays, whatever length the other process
        // stored.
        e.level.assign(slot.level, strnlen(slot.level, sizeof slot.level));
        e.fraction = slot.fraction;
        e.pid = slot.pid;
        e.text.assign(slot.text, std::min<std::size_t>(slot.length, text_bytes));
        events.push_back(std::move(e));
        ++read;
    }
    // Frees the slots in one step, after their contents have been copied.
    l->read.store(read, std::memory_order_release);
    return events;
}

} // namespace tessvane
