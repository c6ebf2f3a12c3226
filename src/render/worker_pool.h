#pragma once
// A fixed set of threads that run short tasks for the renderer and the PNG compressor, so that
// one document keeps every core busy. Tasks run in the order they were posted. A thread that
// waits for a task runs queued tasks itself in the meantime, so waiting never leaves a core idle
// and a pool of one thread still makes progress when its thread is busy elsewhere.
//
// Tasks must not wait for other tasks. Whoever posts a task waits for it before the data it
// uses goes away, also on error paths (wait_quietly).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessvane {

class WorkerPool {
public:
    class Task {
    public:
        bool done() const noexcept { return done_.load(std::memory_order_acquire); }

    private:
        friend class WorkerPool;
        std::function<void()> work_;
        std::exception_ptr error_;
        std::atomic<bool> done_{false};
    };

    // Starts `threads` threads (at least one).
    explicit WorkerPool(int threads);
    // Runs what is still queued, then stops the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(threads_.size()); }
    // The pool's threads and the one caller that runs tasks while it waits for them.
    int working_threads() const { return threads() + 1; }

    // Queues `work`; the returned task tells when it has run.
    std::shared_ptr<Task> post(std::function<void()> work);
    // Waits until `task` has run, running queued tasks meanwhile, and rethrows what it threw.
    void wait(Task& task);
    // Waits like `wait` and drops the task's failure. Never throws.
    void wait_quietly(Task& task) noexcept;
    // One step of waiting for `task`, for a caller that has more to do meanwhile: returns at
    // once when it has run, else runs one queued task, or sleeps until a task is posted or has
    // run. Never throws; `wait` tells how the task ended.
    void help(Task& task) noexcept;

private:
    void loop();
    // Runs `task` on the calling thread; `lock` is held on entry and on return.
    void run(Task& task, std::unique_lock<std::mutex>& lock) noexcept;
    // Runs one queued task, or sleeps until a task is posted or has run; `lock` as for run.
    void step(std::unique_lock<std::mutex>& lock) noexcept;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Threads that work on one document: the machine's cores, at least 1 and at most
// limits::max_render_threads.
int machine_worker_threads();

// The process's pool, started on first use with one thread fewer than machine_worker_threads()
// (at least one): the document's own thread, which helps while it waits, is the other. A
// thread more would only share a core with the task everything else waits for.
WorkerPool& shared_worker_pool();

// The switch between the renderer's two ways of working: true (the default) renders a document
// with shared_worker_pool() and JPEG and WebP encoding on a thread of its own; false
// (TESSVANE_SEQUENTIAL=1 in the environment) does everything on the rendering thread, PNG with
// one deflate stream per part. The pictures are the same either way.
bool threaded_rendering();

} // namespace tessvane
