/*
 * Connects the batch thread with the thread that polls it: one mutex guards state and messages,
 * while the stop flag is atomic and needs no lock.
 */
#include "batch/batch_worker.h"

#include "base/errors.h"
#include "batch/batch_loop.h"

#include <QTime>

namespace tessvane {

std::string time_of_day_text() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

BatchWorker::BatchWorker(std::vector<std::string> paths_, std::string output_, Options options_,
                         QObject* parent)
    : QThread(parent), paths(std::move(paths_)), output(std::move(output_)),
      options(std::move(options_)) {}

// Qt does not allow destroying a running QThread, so this blocks until the batch has noticed the
// stop and cleaned up.
BatchWorker::~BatchWorker() {
    stop();
    wait();
}

void BatchWorker::stop() {
    stop_event_.store(true);
    update({.phase = Phase::Stopping});
}

void BatchWorker::check() const {
    if (stop_event_.load()) {
        throw Cancelled("");
    }
}

void BatchWorker::update(StateUpdate values) {
    std::lock_guard guard(lock_);
    merge(state_, std::move(values));
}

void BatchWorker::log(const std::string& text, const std::string& level) {
    // Built before the lock is taken, which keeps the locked part short.
    Message message{time_of_day_text(), level, text};
    for (char& c : message.text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    std::lock_guard guard(lock_);
    if (messages_.size() >= message_capacity) {
        messages_.pop_front();
    }
    messages_.push_back(std::move(message));
}

Snapshot BatchWorker::snapshot() {
    // Copying and clearing under one lock means no message is lost or handed out twice.
    std::lock_guard guard(lock_);
    Snapshot copy{state_, {messages_.begin(), messages_.end()}};
    messages_.clear();
    return copy;
}

void BatchWorker::run() {
    run_batch(*this);
}

} // namespace tessvane
