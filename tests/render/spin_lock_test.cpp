// The lock MuPDF's threads share: no two threads inside at once, also when they pile up long
// enough to go to sleep, and every sleeper woken.

#include "render/spin_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tessvane {
namespace {

TEST(SpinLock, KeepsThreadsOutWhileHeldAndWakesThoseAsleep) {
    SpinLock lock;
    long counter = 0; // a plain integer: lost updates show a broken lock
    int inside = 0;
    int overlaps = 0;
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                const std::lock_guard guard(lock);
                overlaps += inside;
                ++inside;
                ++counter;
                if ((i + t) % 997 == 0) {
                    // Held long enough for the others to give up spinning and sleep.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                --inside;
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(counter, long{threads} * rounds);
    EXPECT_EQ(overlaps, 0);
}

} // namespace
} // namespace tessvane
