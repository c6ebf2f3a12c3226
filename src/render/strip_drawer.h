#pragma once
// Draws the strips of the long image: rows of one page, centred on the canvas between margins
// of the background colour, each in a buffer of its own. With a worker pool, strips asked for
// are drawn at once on the pool's threads (with ThreadContexts), several at a time; without one,
// a strip is drawn on the caller's thread when it is taken. Strips are taken in the order they
// were asked for, so the long image is the same either way.
//
// Display lists are shared by the strips of their page; they are dropped on the caller's thread
// only.

#include "model/options.h"
#include "render/mupdf.h"
#include "render/rgb_image.h"
#include "render/worker_pool.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace tessvane {

// One page ready to draw: its display list and where its pixels go.
struct PageDrawing {
    // Records the page through `thread`; see mupdf::DisplayList.
    PageDrawing(mupdf::ThreadContext& thread, mupdf::Page& page) : list(thread, page) {}
    mupdf::DisplayList list;
    mupdf::Rect rect;    // page bounds in points
    float scale = 1;     // pixels per point
    mupdf::IRect bounds; // page_pixel_bounds(rect, scale)
    int width = 0;       // pixels, as planned
    int height = 0;      // pixels, as planned
    int offset_x = 0;    // left margin on the canvas
};

class StripDrawer {
public:
    // Strips are `canvas_width` wide and at most `strip_height` rows high.
    StripDrawer(mupdf::Context& context, WorkerPool* pool, int canvas_width, int strip_height,
                Rgb background);
    // Waits for the strips being drawn. Call on the thread that made the drawings.
    ~StripDrawer();
    StripDrawer(const StripDrawer&) = delete;
    StripDrawer& operator=(const StripDrawer&) = delete;

    // Whether another strip may be asked for: one buffer without a pool, four per working
    // thread (eight at most) with one.
    bool has_room() const { return queued_.size() < slots_.size(); }
    bool empty() const { return queued_.empty(); }
    // Asks for the page's rows [first, first + count); `count` is at most the strip height.
    void request(std::shared_ptr<PageDrawing> page, int first, int count);
    // The oldest strip asked for, at canvas width, once drawn; valid until pop(). Rethrows a
    // failure of its drawing.
    RgbView take();
    // Frees the oldest strip's buffer.
    void pop();

private:
    struct Slot;
    void draw(Slot& slot);

    WorkerPool* pool_;
    int canvas_width_;
    Rgb background_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::deque<Slot*> queued_; // oldest first
    std::size_t next_ = 0;     // next slot to use, round robin
};

} // namespace tessvane
