#pragma once
// Draws the strips of the long image: rows of one page, centred on the canvas between margins
// of the background colour, each in a buffer of its own. With a worker pool, strips asked for
// are drawn at once on the pool's threads (with ThreadContexts), several at a time; without one,
// a strip is drawn on the caller's thread when it is taken. Strips are taken in the order they
// were asked for, so the long image is the same either way.
//
// For PNG on a pool, the task that draws a strip also compresses its scanlines (DeflatedRows),
// so that strips drawn behind a slow one are compressed while it is drawn, not after.
//
// Display lists are shared by the strips of their page; they are dropped on the caller's thread
// only.

#include "model/options.h"
#include "render/mupdf.h"
#include "render/raw_deflate.h"
#include "render/rgb_image.h"
#include "render/worker_pool.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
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
    int top = 0;         // rows of the page above the drawn ones (a trimmed page)
    int below = 0;       // rows of the page below them
};

// A strip drawn: its rows, and their scanlines compressed when the drawer was asked to and the
// strip is large enough for a piece of its own to compress about as well as in one stream. A
// strip handed over compressed has no pixels (`pixels.data` is null).
struct DrawnStrip {
    RgbView pixels;
    const DeflatedRows* scanlines = nullptr;
};

class StripDrawer {
public:
    // Strips are `canvas_width` wide and at most `strip_height` rows high. With `deflate_level`
    // at 0 or above and a pool, strips asked for as whole are also compressed at that level.
    StripDrawer(mupdf::Context& context, WorkerPool* pool, int canvas_width, int strip_height,
                Rgb background, int deflate_level = -1);
    // Drops the strips not yet drawn and waits for those being drawn. Call on the thread that
    // made the drawings.
    ~StripDrawer();
    StripDrawer(const StripDrawer&) = delete;
    StripDrawer& operator=(const StripDrawer&) = delete;

    // Whether another strip may be asked for. Without a pool, one at a time. With one, while
    // fewer than limits::max_strips_in_flight are, a pixel buffer is free (see
    // limits::strip_buffers_per_thread) and the compressed strips waiting hold less than
    // limits::max_waiting_compressed_bytes: a compressed strip gives its buffer back, so strips
    // far behind a slow one can be drawn and compressed meanwhile.
    bool has_room() const;
    bool empty() const { return queued_.empty(); }
    // Whether the oldest strip can be taken without waiting. When not, help() makes one step
    // toward it (runs a task of the pool, or sleeps until one has run), so that the caller can
    // ask for more strips as soon as room is made, instead of waiting for the oldest.
    bool ready() const;
    void help();
    // Asks for the page's rows [first, first + count); `count` is at most the strip height.
    // `whole`: the rows go into one PNG part whole, so they may be handed over compressed.
    void request(std::shared_ptr<PageDrawing> page, int first, int count, bool whole = false);
    // The oldest strip asked for, at canvas width, once drawn; valid until pop(). Rethrows a
    // failure of its drawing.
    DrawnStrip take();
    // Frees the oldest strip.
    void pop();

private:
    struct Buffer;
    struct Strip;
    void draw(Strip& strip);
    void compress(Strip& strip);

    WorkerPool* pool_;
    int canvas_width_;
    Rgb background_;
    int deflate_level_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::deque<std::unique_ptr<Strip>> queued_; // oldest first
    mutable std::mutex mutex_;                  // guards free_ and held_bytes_
    std::vector<Buffer*> free_;
    std::size_t held_bytes_ = 0; // compressed strips waiting
    std::atomic<bool> dropping_{false};
};

} // namespace tessvane
