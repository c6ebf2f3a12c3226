#include "render/page_recorder.h"

#include "base/errors.h"
#include "base/texts.h"

#include <optional>
#include <stdexcept>

namespace tessvane {

PageRecorder::PageRecorder(mupdf::Document& document, WorkerPool* pool)
    : document_(document), pool_(pool), thread_context_(document.context()) {}

PageRecorder::~PageRecorder() {
    if (task_) {
        pool_->wait_quietly(*task_);
    }
}

void PageRecorder::start(const PagePlacement& placement) {
    if (started_) {
        throw std::logic_error("PageRecorder: a page is being recorded already");
    }
    placement_ = placement;
    drawing_.reset();
    started_ = true;
    if (pool_ != nullptr) {
        task_ = pool_->post([this] { record(); });
    }
}

std::shared_ptr<PageDrawing> PageRecorder::take() {
    if (!started_) {
        throw std::logic_error("PageRecorder: no page was started");
    }
    started_ = false;
    if (task_) {
        const auto task = std::move(task_);
        pool_->wait(*task);
    } else {
        record();
    }
    PageDrawing& drawing = *drawing_;
    if (drawing.bounds.width() < drawing.width ||
        drawing.bounds.height() < std::int64_t{drawing.top} + drawing.height + drawing.below) {
        throw Error(text(Texts::tr("长图完整性校验失败，未发布输出。")));
    }
    return std::move(drawing_);
}

// Runs on a pool thread, or on the caller's without a pool. The page is dropped here, through
// the context it was loaded with; the display list holds everything the strips need.
void PageRecorder::record() {
    std::optional<mupdf::Page> page(std::in_place, document_, placement_.index, thread_context_);
    const mupdf::Rect rect = page->bounds();
    const mupdf::IRect bounds = mupdf::page_pixel_bounds(rect, placement_.scale);
    // Nothing after the recording may throw: the list must not be dropped on this thread.
    auto drawing = std::make_shared<PageDrawing>(thread_context_, *page);
    page.reset();
    document_.release_unused_objects(thread_context_);
    drawing->rect = rect;
    drawing->scale = placement_.scale;
    drawing->bounds = bounds;
    drawing->width = placement_.width;
    drawing->height = placement_.height;
    drawing->offset_x = placement_.offset_x;
    drawing->top = placement_.top;
    drawing->below = placement_.below;
    drawing_ = std::move(drawing);
}

} // namespace tessvane
