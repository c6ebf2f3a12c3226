#pragma once
// Feeds part writers on a second thread, so that rasterising pages (the caller's thread) and
// compressing them overlap. Work runs strictly in submission order, so the files are the same
// bytes as when everything runs on the caller's thread (threaded = false).
//
// Errors of the encoding thread are rethrown on the caller's thread by the next call of
// write, finish, take_finished or drain. After an error, or abandon(), queued work is dropped
// and the open writer is closed, leaving its file incomplete.

#include "model/limits.h"
#include "render/part_writer.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessvane {

class EncodePipeline {
public:
    using WriterFactory = std::function<std::unique_ptr<PartWriter>()>;

    // `queued_blocks`: blocks that may wait for the encoder before write() blocks.
    explicit EncodePipeline(bool threaded, int queued_blocks = limits::encoder_queued_blocks);
    ~EncodePipeline();
    EncodePipeline(const EncodePipeline&) = delete;
    EncodePipeline& operator=(const EncodePipeline&) = delete;

    // Starts part `part` with the writer that `make` creates (on the encoding thread).
    void open(int part, WriterFactory make);
    // Queues a copy of `rows` for the open part; unthreaded, writes them at once, with their
    // compressed scanlines when given (see PartWriter::write_deflated).
    void write(const RgbView& rows, const DeflatedRows* scanlines = nullptr);
    // Queues the completion of the open part.
    void finish(int part);
    // Parts completed since the last call, in order. Does not wait.
    std::vector<int> take_finished();
    // Waits until all queued work is done.
    void drain();
    // Drops queued work, closes the open writer and stops the thread. Never throws.
    void abandon() noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tessvane
