#pragma once
// Loads pages and records their display lists one page ahead of the strips that need them. With
// a worker pool the recording runs on the pool, so that whichever thread is free records the
// next page while the others draw and compress; without one, on the caller's thread when the
// page is taken. One page is recorded at a time, and the document is not touched by anyone
// else meanwhile.

#include "render/mupdf.h"
#include "render/strip_drawer.h"
#include "render/worker_pool.h"

#include <memory>

namespace tessvane {

// Where one planned page goes: its index in the document, its scale and its planned size.
struct PagePlacement {
    int index = 0;
    float scale = 1;
    int width = 0;
    int height = 0;
    int offset_x = 0;
    int top = 0;   // rows of the page above the planned ones (left out when trimmed)
    int below = 0; // rows of the page below them
};

class PageRecorder {
public:
    PageRecorder(mupdf::Document& document, WorkerPool* pool);
    // Waits for a recording in flight. Call on the thread that owns the document.
    ~PageRecorder();
    PageRecorder(const PageRecorder&) = delete;
    PageRecorder& operator=(const PageRecorder&) = delete;

    // Whether a page has been started and not yet taken.
    bool started() const { return started_; }
    // Starts recording the page (on the pool, when there is one). Only one page at a time.
    void start(const PagePlacement& placement);
    // The started page's drawing, once recorded; rethrows a failure of its loading or recording.
    std::shared_ptr<PageDrawing> take();

private:
    void record();

    mupdf::Document& document_;
    WorkerPool* pool_;
    mupdf::ThreadContext thread_context_;
    PagePlacement placement_;
    std::shared_ptr<PageDrawing> drawing_;
    std::shared_ptr<WorkerPool::Task> task_;
    bool started_ = false;
};

} // namespace tessvane
