#include "render/mupdf.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/limits.h"
#include "platform/utf8_path.h"
#include "render/mupdf_images.h"
#include "render/mupdf_page_tree.h"
#include "render/spin_lock.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <new>

namespace tessvane::mupdf {

namespace {

// Message buffer filled inside fz_catch; the C++ exception is thrown only after the MuPDF
// frame has been left.
// An allocation that MuPDF could not satisfy (after emptying its own cache) becomes
// std::bad_alloc, like any other allocation failure of the job.
// A file that cannot be read says so in the system's words; what MuPDF reports about the
// document's own bytes (a broken cross-reference, an object out of range, a cut stream) tells the
// user that the document is damaged, with MuPDF's words after it.
struct Failure {
    bool failed = false;
    bool out_of_memory = false;
    bool damaged = false;
    char message[512] = {};
    void capture(fz_context* ctx) {
        failed = true;
        const int code = fz_caught(ctx);
        out_of_memory = code == FZ_ERROR_MEMORY;
        const char* text = fz_caught_message(ctx);
        std::strncpy(message, text ? text : "MuPDF error", sizeof message - 1);
        damaged = (code == FZ_ERROR_GENERIC || code == FZ_ERROR_SYNTAX) &&
                  std::strncmp(message, "cannot open ", 12) != 0;
    }
    void raise_if_failed() const {
        if (out_of_memory) {
            throw std::bad_alloc();
        }
        if (failed) {
            const std::string detail = message[0] ? message : "MuPDF error";
            if (damaged) {
                throw Error(damaged_document_message(detail));
            }
            throw Error(detail);
        }
    }
};

void quiet(void*, const char*) {}

fz_matrix page_matrix(const Rect& page, float scale) {
    return fz_concat(fz_translate(-page.x0, -page.y0), fz_scale(scale, scale));
}

// C-style operations: POD locals only, cleanup in fz_always, errors captured as text.
fz_document* open_document(fz_context* ctx, const char* name, Failure* failure) {
    fz_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx) {
        doc = fz_open_document(ctx, name);
    }
    fz_catch(ctx) {
        failure->capture(ctx);
    }
    return doc;
}

fz_display_list* new_list(fz_context* ctx, fz_page* page, Failure* failure) {
    fz_display_list* list = nullptr;
    fz_var(list);
    fz_try(ctx) {
        list = fz_new_display_list_from_page(ctx, page);
    }
    fz_catch(ctx) {
        failure->capture(ctx);
    }
    return list;
}

// Rasterises `list` into the caller's memory (already white), clipped to `clip`.
void draw_into(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_irect clip,
               unsigned char* samples, int stride, Failure* failure) {
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(pix);
    fz_var(dev);
    fz_try(ctx) {
        pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), clip.x1 - clip.x0, clip.y1 - clip.y0,
                                      nullptr, 0, stride, samples);
        pix->x = clip.x0;
        pix->y = clip.y0;
        dev = fz_new_draw_device_with_bbox(ctx, fz_identity, pix, &clip);
        draw_images_whole(dev);
        fz_run_display_list(ctx, list, dev, ctm, fz_rect_from_irect(clip), nullptr);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx) {
        failure->capture(ctx);
    }
}

// Runs `list` through a bounding-box device; an empty rectangle when nothing is drawn.
fz_rect bound_content(fz_context* ctx, fz_display_list* list, fz_matrix ctm, Failure* failure) {
    fz_rect bounds = fz_empty_rect;
    fz_device* dev = nullptr;
    fz_var(dev);
    fz_try(ctx) {
        dev = fz_new_bbox_device(ctx, &bounds);
        fz_run_display_list(ctx, list, dev, ctm, fz_infinite_rect, nullptr);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
    }
    fz_catch(ctx) {
        failure->capture(ctx);
    }
    return bounds;
}

// Loads page `index` (see load_mapped_page), capturing MuPDF's failure.
fz_page* load_page(fz_context* ctx, fz_document* doc, pdf_document* pdf, int index,
                   Failure* failure) {
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx) {
        page = load_mapped_page(ctx, doc, pdf, index);
    }
    fz_catch(ctx) {
        failure->capture(ctx);
    }
    return page;
}

} // namespace

std::string damaged_document_message(const std::string& detail) {
    return text(Texts::tr("文档已损坏或不完整，无法打开。（MuPDF：%1）"), detail);
}

IRect page_pixel_bounds(const Rect& page, float scale) {
    const fz_rect r{page.x0, page.y0, page.x1, page.y1};
    const fz_irect b = fz_round_rect(fz_transform_rect(r, page_matrix(page, scale)));
    return IRect{b.x0, b.y0, b.x1, b.y1};
}

IRect content_pixel_bounds(Context& context, DisplayList& list, const Rect& page, float scale) {
    Failure failure;
    const fz_rect r = bound_content(context.get(), list.get(), page_matrix(page, scale), &failure);
    failure.raise_if_failed();
    if (context.out_of_memory()) {
        throw std::bad_alloc();
    }
    if (fz_is_empty_rect(r)) {
        return IRect{};
    }
    const fz_irect b = fz_round_rect(r);
    return IRect{b.x0, b.y0, b.x1, b.y1};
}

// The standard allocator, noting every request it could not satisfy.
struct Context::Allocator {
    fz_alloc_context functions{this, allocate, reallocate, release};
    std::atomic<bool> refused{false};

    static void* allocate(void* user, std::size_t size) {
        void* block = std::malloc(size);
        if (block == nullptr && size != 0) {
            static_cast<Allocator*>(user)->refused.store(true, std::memory_order_relaxed);
        }
        return block;
    }
    static void* reallocate(void* user, void* old, std::size_t size) {
        void* block = std::realloc(old, size);
        if (block == nullptr && size != 0) {
            static_cast<Allocator*>(user)->refused.store(true, std::memory_order_relaxed);
        }
        return block;
    }
    static void release(void*, void* block) { std::free(block); }
};

// MuPDF's locks: one per lock number.
struct Context::Locks {
    fz_locks_context functions{this, lock, unlock};
    SpinLock locks[FZ_LOCK_MAX];

    static void lock(void* user, int number) { static_cast<Locks*>(user)->locks[number].lock(); }
    static void unlock(void* user, int number) {
        static_cast<Locks*>(user)->locks[number].unlock();
    }
};

Context::Context(std::size_t store_bytes)
    : allocator_(std::make_unique<Allocator>()), locks_(std::make_unique<Locks>()) {
    ctx_ = fz_new_context(&allocator_->functions, &locks_->functions, store_bytes);
    if (ctx_ == nullptr) {
        throw Error(text(Texts::tr("无法初始化 MuPDF。")));
    }
    fz_set_warning_callback(ctx_, quiet, nullptr);
    fz_set_error_callback(ctx_, quiet, nullptr);
    Failure failure;
    fz_try(ctx_) {
        fz_register_document_handlers(ctx_);
    }
    fz_catch(ctx_) {
        failure.capture(ctx_);
    }
    if (failure.failed) {
        fz_drop_context(ctx_);
        ctx_ = nullptr;
        failure.raise_if_failed();
    }
}

Context::~Context() {
    fz_drop_context(ctx_);
}

bool Context::out_of_memory() const noexcept {
    return allocator_->refused.load(std::memory_order_relaxed);
}

ThreadContext::ThreadContext(Context& base) : base_(base) {
    ctx_ = fz_clone_context(base_.get());
    if (ctx_ == nullptr) {
        throw std::bad_alloc();
    }
}

ThreadContext::~ThreadContext() {
    fz_drop_context(ctx_);
}

Document::Document(Context& context, const std::filesystem::path& path)
    : context_(context), page_tree_(std::make_unique<PageTree>()) {
    Failure failure;
    const std::string name = path_utf8(path);
    doc_ = open_document(context_.get(), name.c_str(), &failure);
    failure.raise_if_failed();
}

Document::~Document() {
    fz_context* ctx = context_.get();
    page_tree_->release(ctx, pdf_specifics(ctx, doc_));
    fz_drop_document(ctx, doc_);
}

bool Document::needs_password() {
    fz_context* ctx = context_.get();
    Failure failure;
    int result = 0;
    fz_var(result);
    fz_try(ctx) {
        result = fz_needs_password(ctx, doc_);
    }
    fz_catch(ctx) {
        failure.capture(ctx);
    }
    failure.raise_if_failed();
    return result != 0;
}

bool Document::authenticate(const std::string& password) {
    fz_context* ctx = context_.get();
    Failure failure;
    int result = 0;
    fz_var(result);
    fz_try(ctx) {
        result = fz_authenticate_password(ctx, doc_, password.c_str());
    }
    fz_catch(ctx) {
        failure.capture(ctx);
    }
    failure.raise_if_failed();
    return result != 0;
}

bool Document::is_reflowable() {
    fz_context* ctx = context_.get();
    Failure failure;
    int result = 0;
    fz_var(result);
    fz_try(ctx) {
        result = fz_is_document_reflowable(ctx, doc_);
    }
    fz_catch(ctx) {
        failure.capture(ctx);
    }
    failure.raise_if_failed();
    return result != 0;
}

void Document::layout(float width_pt, float height_pt, float font_size_pt) {
    fz_context* ctx = context_.get();
    Failure failure;
    fz_try(ctx) {
        fz_layout_document(ctx, doc_, width_pt, height_pt, font_size_pt);
    }
    fz_catch(ctx) {
        failure.capture(ctx);
    }
    failure.raise_if_failed();
}

int Document::page_count() {
    fz_context* ctx = context_.get();
    Failure failure;
    int count = 0;
    fz_var(count);
    fz_try(ctx) {
        count = fz_count_pages(ctx, doc_);
    }
    fz_catch(ctx) {
        failure.capture(ctx);
    }
    failure.raise_if_failed();
    return count;
}

fz_page* Document::load_page(fz_context* ctx, int index) {
    pdf_document* pdf = pdf_specifics(ctx, doc_);
    // At the first page, after any password: the tree cannot be read from an encrypted file
    // before.
    if (pdf != nullptr && page_tree_->install(ctx, pdf)) {
        release_interval_ = limits::pages_per_object_release + page_tree_->mapped_pages() / 1024;
    }
    Failure failure;
    fz_page* page = tessvane::mupdf::load_page(ctx, doc_, pdf, index, &failure);
    failure.raise_if_failed();
    return page;
}

Rect Document::page_bounds(int index) {
    fz_context* ctx = context_.get();
    pdf_document* pdf = pdf_specifics(ctx, doc_);
    if (pdf != nullptr) {
        if (page_tree_->install(ctx, pdf)) {
            release_interval_ =
                limits::pages_per_object_release + page_tree_->mapped_pages() / 1024;
        }
        fz_rect r = fz_empty_rect;
        bool found = false;
        pdf_obj* owned = nullptr;
        fz_var(r);
        fz_var(found);
        fz_var(owned);
        fz_try(ctx) {
            owned = keep_mapped_page_object(ctx, pdf, index);
            pdf_obj* object = owned != nullptr ? owned : pdf_lookup_page_obj(ctx, pdf, index);
            fz_rect box;
            fz_matrix ctm;
            pdf_page_obj_transform(ctx, object, &box, &ctm);
            r = fz_transform_rect(box, ctm);
            found = true;
        }
        fz_always(ctx) {
            pdf_drop_obj(ctx, owned);
        }
        fz_catch(ctx) {
            // Loading the page reports what is wrong with it, in its own words.
        }
        if (found && !context_.out_of_memory()) {
            return Rect{r.x0, r.y0, r.x1, r.y1};
        }
    }
    Page page(*this, index);
    return page.bounds();
}

void Document::release_unused_objects() noexcept {
    release_unused_objects(context_.get());
}

void Document::release_unused_objects(ThreadContext& thread) noexcept {
    release_unused_objects(thread.get());
}

void Document::release_unused_objects(fz_context* ctx) noexcept {
    if (++calls_since_release_ < release_interval_) {
        return;
    }
    calls_since_release_ = 0;
    fz_try(ctx) {
        pdf_document* pdf = pdf_specifics(ctx, doc_);
        if (pdf != nullptr) {
            pdf_clear_xref(ctx, pdf);
        }
    }
    fz_catch(ctx) {
        // Only a cache trim: nothing to report.
    }
}

Page::Page(Document& document, int index) : Page(document, index, document.context().get()) {}

Page::Page(Document& document, int index, ThreadContext& thread)
    : Page(document, index, thread.get()) {}

Page::Page(Document& document, int index, fz_context* ctx)
    : context_(document.context()), ctx_(ctx) {
    fz_page* page = document.load_page(ctx_, index);
    if (context_.out_of_memory()) {
        fz_drop_page(ctx_, page);
        throw std::bad_alloc();
    }
    page_ = page;
}

Page::~Page() {
    fz_drop_page(ctx_, page_);
}

Rect Page::bounds() {
    fz_context* ctx = ctx_;
    Failure failure;
    fz_rect r = fz_empty_rect;
    fz_var(r);
    fz_try(ctx) {
        r = fz_bound_page(ctx, page_);
    }
    fz_catch(ctx) {
        failure.capture(ctx);
    }
    failure.raise_if_failed();
    return Rect{r.x0, r.y0, r.x1, r.y1};
}

DisplayList::DisplayList(Context& context, Page& page)
    : DisplayList(context, context.get(), page) {}

DisplayList::DisplayList(ThreadContext& thread, Page& page)
    : DisplayList(thread.base(), thread.get(), page) {}

DisplayList::DisplayList(Context& context, fz_context* ctx, Page& page) : context_(context) {
    Failure failure;
    fz_display_list* list = new_list(ctx, page.get(), &failure);
    failure.raise_if_failed();
    if (context_.out_of_memory()) {
        fz_drop_display_list(ctx, list);
        throw std::bad_alloc();
    }
    list_ = list;
}

DisplayList::~DisplayList() {
    fz_drop_display_list(context_.get(), list_);
}

void draw_clip(ThreadContext& context, DisplayList& list, const Rect& page, float scale,
               const IRect& clip, std::uint8_t* samples, std::size_t stride) {
    const auto row_bytes = static_cast<std::size_t>(clip.width()) * 3;
    if (clip.width() <= 0 || clip.height() <= 0 || stride < row_bytes || stride > INT_MAX) {
        throw Error("MuPDF: invalid drawing area");
    }
    for (std::int64_t y = 0; y < clip.height(); ++y) {
        std::memset(samples + static_cast<std::size_t>(y) * stride, 255, row_bytes);
    }
    Failure failure;
    const fz_irect box{clip.x0, clip.y0, clip.x1, clip.y1};
    draw_into(context.get(), list.get(), page_matrix(page, scale), box, samples,
              static_cast<int>(stride), &failure);
    failure.raise_if_failed();
    if (context.base().out_of_memory()) {
        throw std::bad_alloc();
    }
}

} // namespace tessvane::mupdf
