#pragma once
// A lock for critical sections of a few instructions that several threads enter very often,
// such as MuPDF's (a glyph looked up, a reference counted). Going to sleep and being woken costs
// far more than such a wait, so a thread first spins, reading until the lock looks free, and
// sleeps only when that takes long.

#include <atomic>

namespace tessvane {

class SpinLock {
public:
    void lock() noexcept {
        for (int i = 0; i < spins; ++i) {
            int expected = free;
            if (state_.load(std::memory_order_relaxed) == free &&
                state_.compare_exchange_weak(expected, held, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        while (state_.exchange(held_with_sleepers, std::memory_order_acquire) != free) {
            state_.wait(held_with_sleepers, std::memory_order_relaxed);
        }
    }

    void unlock() noexcept {
        if (state_.exchange(free, std::memory_order_release) == held_with_sleepers) {
            state_.notify_one();
        }
    }

private:
    static constexpr int free = 0;
    static constexpr int held = 1;
    static constexpr int held_with_sleepers = 2;
    static constexpr int spins = 200;

    alignas(64) std::atomic<int> state_{free}; // a cache line of its own
};

} // namespace tessvane
