/*
 * Moves the work of part writers off the caller's thread. The caller turns open, write and finish
 * into tasks, copying pixels into a block first, and the worker runs them in order on the one
 * current writer. A mutex guards the queue, the spare blocks, the counters, the finished list and
 * the stored error, with one condition variable for each direction. A rows task goes to whatever
 * writer is open, so a part must be opened, written and finished in that order. Without a thread
 * the same work runs inside the call and takes no lock.
 */
#include "render/encode_pipeline.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace tessvane {

namespace {

// Rows packed without padding at three bytes per pixel. Blocks are reused, and a vector keeps its
// capacity when resized, so repeated writes of similar size need no new allocation.
struct Block {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
};

// Only Open uses make and only Rows uses block. The part number matters for Finish, which reports
// it; rows tasks carry 0.
struct Task {
    enum Kind { Open, Rows, Finish } kind;
    int part = 0;
    EncodePipeline::WriterFactory make;
    std::unique_ptr<Block> block;
};

} // namespace

struct EncodePipeline::State {
    bool threaded;
    std::size_t max_blocks;

    std::mutex mutex;
    std::condition_variable wake_worker;
    std::condition_variable wake_caller;
    std::deque<Task> queue;
    std::vector<std::unique_ptr<Block>> free_blocks;
    std::size_t blocks_out = 0; // blocks queued or being encoded
    bool busy = false;          // worker is running a task
    bool stopping = false;
    std::exception_ptr error;
    std::vector<int> finished;
    std::thread worker;

    // Owned by whoever runs tasks (the worker, or the caller when not threaded).
    std::unique_ptr<PartWriter> writer;

    void run(Task& task) {
        switch (task.kind) {
        case Task::Open:
            writer = task.make();
            break;
        case Task::Rows:
            writer->write(RgbView{task.block->bytes.data(), task.block->width, task.block->height,
                                  static_cast<std::size_t>(task.block->width) * 3});
            break;
        case Task::Finish: {
            // Moved out first, so that no writer is left in the slot whether finish() returns or
            // throws.
            auto done = std::move(writer);
            done->finish();
            break;
        }
        }
    }

    void close_writer() noexcept {
        if (writer) {
            writer->close();
            writer.reset();
        }
    }

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake_worker.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) {
                break;
            }
            Task task = std::move(queue.front());
            queue.pop_front();
            // The task runs unlocked so that the caller can queue more meanwhile. This flag tells
            // drain() that an empty queue does not yet mean that the work is done.
            busy = true;
            lock.unlock();
            std::exception_ptr failure;
            try {
                run(task);
            } catch (...) {
                failure = std::current_exception();
            }
            // The writer is closed before the error is stored, so a caller that sees the error
            // finds the writer already closed.
            if (failure) {
                close_writer();
            }
            lock.lock();
            busy = false;
            if (task.block) {
                free_blocks.push_back(std::move(task.block));
                --blocks_out;
            }
            if (failure) {
                error = failure;
                // Dropped rows never reach the worker, so their slots are given back here;
                // otherwise blocks_out would stay too high. The blocks themselves are freed with
                // the queue.
                for (auto& dropped : queue) {
                    if (dropped.block) {
                        --blocks_out;
                    }
                }
                queue.clear();
            } else if (task.kind == Task::Finish) {
                finished.push_back(task.part);
            }
            wake_caller.notify_all();
        }
        lock.unlock();
        close_writer();
    }

    // The caller holds the mutex. The error is never cleared, so each later call that gets here
    // throws it again.
    void rethrow_locked() {
        if (error) {
            std::rethrow_exception(error);
        }
    }

    void submit(Task task) {
        if (!threaded) {
            try {
                run(task);
            } catch (...) {
                close_writer();
                throw;
            }
            if (task.kind == Task::Finish) {
                finished.push_back(task.part);
            }
            if (task.block) {
                free_blocks.push_back(std::move(task.block));
            }
            return;
        }
        std::lock_guard lock(mutex);
        // After a failure the writer is gone, so further tasks are refused rather than queued.
        rethrow_locked();
        queue.push_back(std::move(task));
        wake_worker.notify_one();
    }

    // Hands out a spare or new block and, with a thread, counts it from here until the worker has
    // encoded it. With max_blocks 2, one block being encoded and one queued make the next call
    // wait. An error also ends the wait, so a caller held up by a full queue learns of the
    // failure.
    std::unique_ptr<Block> take_block() {
        if (!threaded) {
            if (free_blocks.empty()) {
                return std::make_unique<Block>();
            }
            auto b = std::move(free_blocks.back());
            free_blocks.pop_back();
            return b;
        }
        std::unique_lock lock(mutex);
        wake_caller.wait(lock, [&] { return error || blocks_out < max_blocks; });
        rethrow_locked();
        ++blocks_out;
        if (free_blocks.empty()) {
            return std::make_unique<Block>();
        }
        auto b = std::move(free_blocks.back());
        free_blocks.pop_back();
        return b;
    }
};

EncodePipeline::EncodePipeline(bool threaded, int queued_blocks)
    : state_(std::make_unique<State>()) {
    state_->threaded = threaded;
    // At least one slot is needed: with zero, blocks_out < max_blocks could never hold and
    // take_block() would wait forever.
    state_->max_blocks = static_cast<std::size_t>(queued_blocks < 1 ? 1 : queued_blocks);
    if (threaded) {
        // Started last, once the fields that loop() and its callers read are set. The thread holds
        // a plain pointer to the state, so it must be joined before state_ is destroyed.
        state_->worker = std::thread([s = state_.get()] { s->loop(); });
    }
}

EncodePipeline::~EncodePipeline() {
    abandon();
}

void EncodePipeline::open(int part, WriterFactory make) {
    Task task{Task::Open, part, std::move(make), nullptr};
    state_->submit(std::move(task));
}

void EncodePipeline::write(const RgbView& rows, const DeflatedRows* scanlines) {
    if (rows.height <= 0) {
        return;
    }
    if (!state_->threaded) {
        // Runs at once: the caller's rows need no copy.
        try {
            if (scanlines != nullptr) {
                state_->writer->write_deflated(rows, *scanlines);
            } else {
                state_->writer->write(rows);
            }
        } catch (...) {
            state_->close_writer();
            throw;
        }
        return;
    }
    // Rows without pixels exist only as compressed scanlines, and a queued task carries pixels
    // only.
    if (rows.data == nullptr) {
        throw std::logic_error("EncodePipeline: compressed rows need the writer's own thread");
    }
    auto block = state_->take_block();
    const std::size_t row_bytes = static_cast<std::size_t>(rows.width) * 3;
    block->width = rows.width;
    block->height = rows.height;
    block->bytes.resize(row_bytes * static_cast<std::size_t>(rows.height));
    // Rows without padding are copied in one go. Otherwise the padding is dropped: at width 100
    // and stride 304, 300 bytes of each row are kept.
    if (rows.stride == row_bytes) {
        std::memcpy(block->bytes.data(), rows.data, block->bytes.size());
    } else {
        for (int y = 0; y < rows.height; ++y) {
            std::memcpy(block->bytes.data() + row_bytes * static_cast<std::size_t>(y), rows.row(y),
                        row_bytes);
        }
    }
    Task task{Task::Rows, 0, nullptr, std::move(block)};
    try {
        state_->submit(std::move(task));
    } catch (...) {
        // The task did not get into the queue, so the worker will not release its slot; the count
        // raised by take_block() is lowered here.
        std::lock_guard lock(state_->mutex);
        --state_->blocks_out;
        throw;
    }
}

void EncodePipeline::finish(int part) {
    state_->submit(Task{Task::Finish, part, nullptr, nullptr});
}

std::vector<int> EncodePipeline::take_finished() {
    if (!state_->threaded) {
        return std::exchange(state_->finished, {});
    }
    std::lock_guard lock(state_->mutex);
    auto done = std::exchange(state_->finished, {});
    // Parts completed before a failure are handed out first. The error is thrown only when there
    // is nothing left to report.
    if (done.empty()) {
        state_->rethrow_locked();
    }
    return done;
}

void EncodePipeline::drain() {
    if (!state_->threaded) {
        return;
    }
    std::unique_lock lock(state_->mutex);
    state_->wake_caller.wait(
        lock, [&] { return state_->error || (state_->queue.empty() && !state_->busy); });
    state_->rethrow_locked();
}

void EncodePipeline::abandon() noexcept {
    if (state_->threaded) {
        {
            // A task already running is completed, and join() waits for it. After that no other
            // thread uses the writer, so it can be closed below without the lock.
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            state_->queue.clear();
        }
        state_->wake_worker.notify_all();
        // A repeated call, such as the destructor's after an explicit abandon(), finds the thread
        // already joined.
        if (state_->worker.joinable()) {
            state_->worker.join();
        }
    }
    state_->close_writer();
}

} // namespace tessvane
