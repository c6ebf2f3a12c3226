// The pool's promises that the renderer and the compressor rely on: a failure comes back to
// whoever waits, waiting runs queued work, so that a busy pool never stalls its callers, and a
// caller with more to do can wait one step at a time.

#include "render/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace tessvane {
namespace {

TEST(WorkerPool, AFailureIsRethrownByWaitAndDroppedByWaitQuietly) {
    WorkerPool pool(2);
    auto failing = pool.post([] { throw std::runtime_error("bad strip"); });
    auto fine = pool.post([] {});
    EXPECT_THROW(pool.wait(*failing), std::runtime_error);
    pool.wait_quietly(*failing);
    EXPECT_NO_THROW(pool.wait(*fine));
    EXPECT_TRUE(failing->done());
}

TEST(WorkerPool, AWaiterRunsQueuedTasksWhileEveryThreadIsBusy) {
    WorkerPool pool(1);
    std::promise<void> started;
    std::promise<void> release;
    auto blocker = pool.post([&started, gate = release.get_future().share()] {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait(); // the pool's thread holds the blocker
    std::thread::id ran_on;
    auto queued = pool.post([&] { ran_on = std::this_thread::get_id(); });
    pool.wait(*queued); // the only thread is blocked: this returns only if the waiter runs it
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_FALSE(blocker->done());
    release.set_value();
    pool.wait(*blocker);
}

TEST(WorkerPool, HelpTakesOneStepTowardATaskAndReturns) {
    WorkerPool pool(1);
    std::promise<void> started;
    std::promise<void> release;
    auto blocker = pool.post([&started, gate = release.get_future().share()] {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait();
    int ran = 0;
    auto first = pool.post([&] { ++ran; });
    auto second = pool.post([&] { ++ran; });
    pool.help(*blocker); // runs one queued task, not both
    EXPECT_TRUE(first->done());
    EXPECT_FALSE(second->done());
    pool.help(*blocker);
    EXPECT_EQ(ran, 2);
    // Nothing queued: sleeps until a task has run, here the blocker itself.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    pool.help(*blocker);
    releaser.join();
    EXPECT_TRUE(blocker->done());
    pool.help(*blocker); // returns at once
}

} // namespace
} // namespace tessvane
