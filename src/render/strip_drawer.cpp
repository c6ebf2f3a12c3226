#include "render/strip_drawer.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/limits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessvane {

namespace {

// Rows drawn above and below a strip's own, as the strip's clip takes them, so that the
// rasteriser sees the same neighbourhood at a strip edge as inside a page.
constexpr int edge_rows = 2;
// Strips asked for and not yet taken, at most: one at a time without a pool.
std::size_t max_queued(const WorkerPool* pool) {
    return pool != nullptr ? limits::max_strips_in_flight : 1;
}

// The task the oldest strip waits for, if any: its drawing, then its compression (set by the
// drawing, and read only once the drawing has run).
WorkerPool::Task* pending_task(const std::shared_ptr<WorkerPool::Task>& drawing,
                               const std::shared_ptr<WorkerPool::Task>& compression) {
    if (drawing && !drawing->done()) {
        return drawing.get();
    }
    if (compression && !compression->done()) {
        return compression.get();
    }
    return nullptr;
}

} // namespace

struct StripDrawer::Buffer {
    Buffer(mupdf::Context& context, int width, int strip_rows)
        : thread_context(context), rows(strip_rows + 2 * edge_rows),
          stride(static_cast<std::size_t>(width) * 3 + 1) {}
    mupdf::ThreadContext thread_context;
    // A strip at rows [edge_rows, edge_rows + count), laid out as PNG scanlines: each row's
    // pixels follow a filter byte. Left uninitialised and allocated by the first drawing, on the
    // thread that draws: every byte handed out is written by its drawing, and the first touch of
    // the pages then costs the pool's threads, not the caller's.
    std::unique_ptr<std::uint8_t[]> pixels;
    int rows;
    std::size_t stride;
    std::unique_ptr<RawDeflater> deflater; // made by the first compression
};

struct StripDrawer::Strip {
    std::shared_ptr<PageDrawing> page;
    int first = 0;
    int count = 0;
    bool whole = false;
    Buffer* buffer = nullptr; // none once handed over compressed
    std::shared_ptr<WorkerPool::Task> task;
    // Posted by the drawing when it is done, at the back of the queue: compressions then run
    // between drawings, so that threads seldom draw at the same time and meet at MuPDF's locks.
    std::shared_ptr<WorkerPool::Task> compression;
    bool drawn = false;
    DeflatedRows deflated;
    bool has_deflated = false;
};

StripDrawer::StripDrawer(mupdf::Context& context, WorkerPool* pool, int canvas_width,
                         int strip_height, Rgb background, int deflate_level)
    : pool_(pool), canvas_width_(canvas_width), background_(background),
      deflate_level_(pool != nullptr ? deflate_level : -1) {
    const int count = pool_ != nullptr
                          ? std::min(limits::strip_buffers_per_thread * pool_->working_threads(),
                                     limits::max_strip_buffers)
                          : 1;
    for (int i = 0; i < count; ++i) {
        buffers_.push_back(std::make_unique<Buffer>(context, canvas_width, strip_height));
        free_.push_back(buffers_.back().get());
    }
}

StripDrawer::~StripDrawer() {
    dropping_.store(true, std::memory_order_relaxed);
    for (auto& strip : queued_) {
        if (strip->task) {
            pool_->wait_quietly(*strip->task);
        }
        if (strip->compression) {
            pool_->wait_quietly(*strip->compression);
        }
    }
}

bool StripDrawer::has_room() const {
    if (queued_.size() >= max_queued(pool_)) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    return !free_.empty() && held_bytes_ < limits::max_waiting_compressed_bytes;
}

void StripDrawer::request(std::shared_ptr<PageDrawing> page, int first, int count, bool whole) {
    // Not has_room(): a compression on the pool may raise the compressed bytes held past their
    // cap at any time after the caller asked, but it only ever frees buffers.
    if (queued_.size() >= max_queued(pool_)) {
        throw std::logic_error("StripDrawer: too many strips asked for");
    }
    const int room = buffers_.front()->rows - 2 * edge_rows;
    if (count <= 0 || count > room || first < 0 || first + count > page->height ||
        page->offset_x < 0 || std::int64_t{page->offset_x} + page->width > canvas_width_) {
        throw Error(text(Texts::tr("页面位置超出长图范围，无法拼接。")));
    }
    auto strip = std::make_unique<Strip>();
    strip->page = std::move(page);
    strip->first = first;
    strip->count = count;
    strip->whole = whole;
    {
        const std::lock_guard lock(mutex_);
        if (free_.empty()) {
            throw std::logic_error("StripDrawer: every buffer is in use");
        }
        strip->buffer = free_.back();
        free_.pop_back();
    }
    Strip* target = strip.get();
    queued_.push_back(std::move(strip));
    if (pool_ != nullptr) {
        target->task = pool_->post([this, target] {
            if (!dropping_.load(std::memory_order_relaxed)) {
                draw(*target);
            }
        });
    }
}

// Runs on a pool thread, or on the caller's without a pool.
void StripDrawer::draw(Strip& strip) {
    Buffer& buffer = *strip.buffer;
    const PageDrawing& page = *strip.page;
    const int above = std::min(edge_rows, page.top + strip.first);
    const int below = std::min(edge_rows, page.height + page.below - strip.first - strip.count);
    const int first = page.bounds.y0 + page.top + strip.first;
    const mupdf::IRect clip{page.bounds.x0, first - above, page.bounds.x0 + page.width,
                            first + strip.count + below};
    const std::size_t stride = buffer.stride;
    if (!buffer.pixels) {
        buffer.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(
            stride * static_cast<std::size_t>(buffer.rows));
    }
    // The first pixel of the strip's first row.
    std::uint8_t* top = buffer.pixels.get() + stride * static_cast<std::size_t>(edge_rows) + 1;
    mupdf::draw_clip(buffer.thread_context, strip.page->list, page.rect, page.scale, clip,
                     top - stride * static_cast<std::size_t>(above) +
                         static_cast<std::size_t>(page.offset_x) * 3,
                     stride);
    // The margins: a page of another width may have drawn there before.
    const int right = page.offset_x + page.width;
    for (int y = 0; y < strip.count; ++y) {
        std::uint8_t* row = top + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < page.offset_x; ++x) {
            row[3 * x] = background_.r;
            row[3 * x + 1] = background_.g;
            row[3 * x + 2] = background_.b;
        }
        for (int x = right; x < canvas_width_; ++x) {
            row[3 * x] = background_.r;
            row[3 * x + 1] = background_.g;
            row[3 * x + 2] = background_.b;
        }
        row[-1] = 0; // filter: none
    }
    const std::size_t scanline_bytes = stride * static_cast<std::size_t>(strip.count);
    if (deflate_level_ < 0 || !strip.whole || scanline_bytes < limits::min_strip_deflate_bytes) {
        return;
    }
    strip.compression = pool_->post([this, target = &strip] {
        if (!dropping_.load(std::memory_order_relaxed)) {
            compress(*target);
        }
    });
}

// Runs on a pool thread.
void StripDrawer::compress(Strip& strip) {
    Buffer& buffer = *strip.buffer;
    const std::size_t stride = buffer.stride;
    const std::size_t scanline_bytes = stride * static_cast<std::size_t>(strip.count);
    const std::uint8_t* scanlines =
        buffer.pixels.get() + stride * static_cast<std::size_t>(edge_rows);
    if (!buffer.deflater) {
        buffer.deflater = std::make_unique<RawDeflater>(deflate_level_);
    }
    DeflatedRows& out = strip.deflated;
    // Rendered pages compress ten to fifty times over; the output grows when needed.
    out.bytes.resize(scanline_bytes / 16);
    deflate_rows(*buffer.deflater, scanlines, scanline_bytes, strip.count, out);
    strip.has_deflated = true;
    const std::lock_guard lock(mutex_);
    held_bytes_ += out.bytes.size();
    free_.push_back(&buffer);
    strip.buffer = nullptr;
}

bool StripDrawer::ready() const {
    const Strip& strip = *queued_.front();
    return strip.drawn || pending_task(strip.task, strip.compression) == nullptr;
}

void StripDrawer::help() {
    const Strip& strip = *queued_.front();
    if (WorkerPool::Task* task = pending_task(strip.task, strip.compression)) {
        pool_->help(*task);
    }
}

DrawnStrip StripDrawer::take() {
    Strip& strip = *queued_.front();
    if (!strip.drawn) {
        if (strip.task) {
            auto task = std::move(strip.task);
            pool_->wait(*task);
            // Set by the drawing, if at all.
            if (strip.compression) {
                task = std::move(strip.compression);
                pool_->wait(*task);
            }
        } else {
            draw(strip);
        }
        strip.drawn = true;
    }
    if (strip.buffer == nullptr) {
        return DrawnStrip{RgbView{nullptr, canvas_width_, strip.count, 0}, &strip.deflated};
    }
    const Buffer& buffer = *strip.buffer;
    const RgbView pixels{buffer.pixels.get() + buffer.stride * static_cast<std::size_t>(edge_rows) +
                             1,
                         canvas_width_, strip.count, buffer.stride};
    return DrawnStrip{pixels, nullptr};
}

void StripDrawer::pop() {
    Strip& strip = *queued_.front();
    for (auto* task : {&strip.task, &strip.compression}) {
        if (*task) {
            pool_->wait_quietly(**task);
            task->reset();
        }
    }
    {
        const std::lock_guard lock(mutex_);
        if (strip.buffer != nullptr) {
            free_.push_back(strip.buffer);
        }
        if (strip.has_deflated) {
            held_bytes_ -= strip.deflated.bytes.size();
        }
    }
    queued_.pop_front();
}

} // namespace tessvane
