#pragma once
// The cancel event and the event channel of one document job, in one shared memory region
// that the supervisor creates and the child inherits. The channel is a ring of 128 slots with
// one writer (the child) and one reader (the supervisor); the writer never waits and drops an
// event when 128 are waiting.

#include "model/events.h"
#include "platform/process.h"
#include "platform/shared_memory.h"

#include <cstddef>
#include <vector>

namespace tessvane {

class JobChannel final : public CancelSignal, public EventChannel {
public:
    static constexpr std::size_t capacity = 128;

    // Supervisor side: a new region with the cancel event clear and no events.
    static JobChannel create();
    // Child side: the region handed over by the supervisor.
    static JobChannel attach(NativeHandle handle);

    // The region's handle, to be inherited by the child.
    NativeHandle handle() const noexcept { return memory_.handle(); }

    // Supervisor: sets the cancel event (never cleared).
    void set_cancel() noexcept;
    // Supervisor: takes at most `max` waiting events, oldest first, without waiting.
    std::vector<Event> take(std::size_t max = capacity);

    // Child: whether the cancel event is set.
    bool is_set() const noexcept override;
    // Child: puts an event into the ring; false when 128 are waiting or the channel is closed.
    bool try_send(const Event& event) noexcept override;
    // Child: stops sending; events still waiting stay for the reader.
    void close() noexcept override;

private:
    explicit JobChannel(SharedMemory memory) : memory_(std::move(memory)) {}
    struct Layout;
    Layout* layout() const noexcept;
    SharedMemory memory_;
    bool closed_ = false;
};

} // namespace tessvane
