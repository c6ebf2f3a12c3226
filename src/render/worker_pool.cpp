/*
 * Runs posted tasks first in, first out on a fixed set of threads, and lends waiting callers to
 * the same queue. One mutex guards the queue and the stop flag; one condition variable signals
 * both new and finished tasks, so a woken thread checks its own condition again. Tasks run with
 * the mutex released, and a failure stays in its task until wait rethrows it.
 */
#include "render/worker_pool.h"

#include "model/limits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tessvane {

WorkerPool::WorkerPool(int threads) {
    const int count = std::max(threads, 1);
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        threads_.emplace_back([this] { loop(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

std::shared_ptr<WorkerPool::Task> WorkerPool::post(std::function<void()> work) {
    auto task = std::make_shared<Task>();
    task->work_ = std::move(work);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(task);
    }
    // A single notification could go to a thread in help, which returns without taking the task
    // while the pool's threads sleep on.
    wake_.notify_all();
    return task;
}

void WorkerPool::run(Task& task, std::unique_lock<std::mutex>& lock) noexcept {
    lock.unlock();
    try {
        task.work_();
    } catch (...) {
        task.error_ = std::current_exception();
    }
    task.work_ = nullptr; // what the work captured goes now, not with the last reference
    // Stored after error_, with release order, so whoever sees done() return true may read error_
    // without the mutex.
    task.done_.store(true, std::memory_order_release);
    // Waiters check done() under this mutex before they sleep; taking it before notifying means
    // none can miss the wake between check and sleep.
    lock.lock();
    wake_.notify_all();
}

void WorkerPool::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return; // stopping, and nothing left to run
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        run(*task, lock);
    }
}

void WorkerPool::wait_quietly(Task& task) noexcept {
    if (task.done()) {
        return;
    }
    std::unique_lock lock(mutex_);
    while (!task.done()) {
        step(lock);
    }
}

void WorkerPool::help(Task& task) noexcept {
    if (task.done()) {
        return;
    }
    std::unique_lock lock(mutex_);
    if (!task.done()) {
        step(lock);
    }
}

void WorkerPool::step(std::unique_lock<std::mutex>& lock) noexcept {
    if (!queue_.empty()) {
        auto other = std::move(queue_.front());
        queue_.pop_front();
        run(*other, lock);
    } else {
        wake_.wait(lock);
    }
}

void WorkerPool::wait(Task& task) {
    wait_quietly(task);
    if (task.error_) {
        std::rethrow_exception(task.error_);
    }
}

int machine_worker_threads() {
    // May be 0 when the count is unknown; the clamp makes that 1.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, limits::max_render_threads);
}

WorkerPool& shared_worker_pool() {
    static WorkerPool pool(std::max(machine_worker_threads() - 1, 1));
    return pool;
}

bool threaded_rendering() {
    const char* value = std::getenv("TESSVANE_SEQUENTIAL");
    return !(value != nullptr && std::strcmp(value, "1") == 0);
}

} // namespace tessvane
