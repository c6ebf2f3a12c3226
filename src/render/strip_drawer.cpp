#include "render/strip_drawer.h"

#include "base/errors.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessvane {

namespace {

// Rows drawn above and below a strip's own, as the strip's clip takes them, so that the
// rasteriser sees the same neighbourhood at a strip edge as inside a page.
constexpr int edge_rows = 2;
// Strips in flight per working thread (the pool's and the caller's). The long image takes them in
// order, so one slow strip (a dense drawing) holds up those after it; with a few per thread, the
// other threads keep drawing the strips behind it meanwhile. The total is capped, so that memory
// does not grow with the number of cores.
constexpr int strips_per_thread = 4;
constexpr int max_strips = 8;

} // namespace

struct StripDrawer::Slot {
    Slot(mupdf::Context& context, int width, int strip_rows)
        : thread_context(context), rows(strip_rows + 2 * edge_rows),
          stride(static_cast<std::size_t>(width) * 3) {}
    mupdf::ThreadContext thread_context;
    // The strip at rows [edge_rows, edge_rows + count). Left uninitialised and allocated by the
    // first drawing, on the thread that draws: every row handed out is written by its drawing,
    // and the first touch of the pages then costs the pool's threads, not the caller's.
    std::unique_ptr<std::uint8_t[]> pixels;
    int rows;
    std::size_t stride;
    std::shared_ptr<PageDrawing> page;
    int first = 0;
    int count = 0;
    std::shared_ptr<WorkerPool::Task> task;
    bool drawn = false;
};

StripDrawer::StripDrawer(mupdf::Context& context, WorkerPool* pool, int canvas_width,
                         int strip_height, Rgb background)
    : pool_(pool), canvas_width_(canvas_width), background_(background) {
    const int count =
        pool_ != nullptr ? std::min(strips_per_thread * pool_->working_threads(), max_strips) : 1;
    for (int i = 0; i < count; ++i) {
        slots_.push_back(std::make_unique<Slot>(context, canvas_width, strip_height));
    }
}

StripDrawer::~StripDrawer() {
    for (auto& slot : slots_) {
        if (slot->task) {
            pool_->wait_quietly(*slot->task);
        }
    }
}

void StripDrawer::request(std::shared_ptr<PageDrawing> page, int first, int count) {
    if (!has_room()) {
        throw std::logic_error("StripDrawer: every buffer is in use");
    }
    Slot& slot = *slots_[next_];
    next_ = (next_ + 1) % slots_.size();
    const int room = slot.rows - 2 * edge_rows;
    if (count <= 0 || count > room || first < 0 || first + count > page->height ||
        page->offset_x < 0 || std::int64_t{page->offset_x} + page->width > canvas_width_) {
        throw Error("页面位置超出长图范围，无法拼接。");
    }
    slot.page = std::move(page);
    slot.first = first;
    slot.count = count;
    slot.drawn = false;
    queued_.push_back(&slot);
    if (pool_ != nullptr) {
        slot.task = pool_->post([this, target = &slot] { draw(*target); });
    }
}

// Runs on a pool thread, or on the caller's without a pool.
void StripDrawer::draw(Slot& slot) {
    const PageDrawing& page = *slot.page;
    const int above = std::min(edge_rows, slot.first);
    const int below = std::min(edge_rows, page.height - slot.first - slot.count);
    const mupdf::IRect clip{page.bounds.x0, page.bounds.y0 + slot.first - above,
                            page.bounds.x0 + page.width,
                            page.bounds.y0 + slot.first + slot.count + below};
    const std::size_t stride = slot.stride;
    if (!slot.pixels) {
        slot.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(
            stride * static_cast<std::size_t>(slot.rows));
    }
    std::uint8_t* top = slot.pixels.get() + stride * static_cast<std::size_t>(edge_rows);
    mupdf::draw_clip(slot.thread_context, slot.page->list, page.rect, page.scale, clip,
                     top - stride * static_cast<std::size_t>(above) +
                         static_cast<std::size_t>(page.offset_x) * 3,
                     stride);
    // The margins: a page of another width may have drawn there before.
    const int right = page.offset_x + page.width;
    for (int y = 0; y < slot.count; ++y) {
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
    }
}

RgbView StripDrawer::take() {
    Slot& slot = *queued_.front();
    if (!slot.drawn) {
        if (slot.task) {
            auto task = std::move(slot.task);
            pool_->wait(*task);
        } else {
            draw(slot);
        }
        slot.drawn = true;
    }
    return RgbView{slot.pixels.get() + slot.stride * static_cast<std::size_t>(edge_rows),
                   canvas_width_, slot.count, slot.stride};
}

void StripDrawer::pop() {
    Slot& slot = *queued_.front();
    if (slot.task) {
        pool_->wait_quietly(*slot.task);
        slot.task.reset();
    }
    slot.page.reset();
    queued_.pop_front();
}

} // namespace tessvane
