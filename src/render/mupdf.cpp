#include "render/mupdf.h"

#include "model/errors.h"
#include "platform/utf8_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace tessvane::mupdf {

namespace {

// Message buffer filled inside fz_catch; the C++ exception is thrown only after the MuPDF
// frame has been left.
// An allocation that MuPDF could not satisfy (after emptying its own cache) becomes
// std::bad_alloc, like any other allocation failure of the job.
struct Failure {
    bool failed = false;
    bool out_of_memory = false;
    char message[512] = {};
    void capture(fz_context* ctx) {
        failed = true;
        out_of_memory = fz_caught(ctx) == FZ_ERROR_MEMORY;
        const char* text = fz_caught_message(ctx);
        std::strncpy(message, text ? text : "MuPDF error", sizeof message - 1);
    }
    void raise_if_failed() const {
        if (out_of_memory) {
            throw std::bad_alloc();
        }
        if (failed) {
            throw Error(message[0] ? message : "MuPDF error");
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
    fz_try(ctx) { doc = fz_open_document(ctx, name); }
    fz_catch(ctx) { failure->capture(ctx); }
    return doc;
}

fz_display_list* new_list(fz_context* ctx, fz_page* page, Failure* failure) {
    fz_display_list* list = nullptr;
    fz_var(list);
    fz_try(ctx) { list = fz_new_display_list_from_page(ctx, page); }
    fz_catch(ctx) { failure->capture(ctx); }
    return list;
}

fz_pixmap* render_clip(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_irect clip,
                       Failure* failure) {
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(pix);
    fz_var(dev);
    fz_try(ctx) {
        pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), clip, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pix, 255);
        dev = fz_new_draw_device_with_bbox(ctx, fz_identity, pix, &clip);
        fz_run_display_list(ctx, list, dev, ctm, fz_rect_from_irect(clip), nullptr);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) { fz_drop_device(ctx, dev); }
    fz_catch(ctx) {
        fz_drop_pixmap(ctx, pix);
        pix = nullptr;
        failure->capture(ctx);
    }
    return pix;
}

} // namespace

IRect page_pixel_bounds(const Rect& page, float scale) {
    const fz_rect r{page.x0, page.y0, page.x1, page.y1};
    const fz_irect b = fz_round_rect(fz_transform_rect(r, page_matrix(page, scale)));
    return IRect{b.x0, b.y0, b.x1, b.y1};
}

IRect scaled_bounds(const Rect& rect, float scale) { return page_pixel_bounds(rect, scale); }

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

Context::Context(std::size_t store_bytes) : allocator_(std::make_unique<Allocator>()) {
    ctx_ = fz_new_context(&allocator_->functions, nullptr, store_bytes);
    if (ctx_ == nullptr) {
        throw Error("无法初始化 MuPDF。");
    }
    fz_set_warning_callback(ctx_, quiet, nullptr);
    fz_set_error_callback(ctx_, quiet, nullptr);
    Failure failure;
    fz_try(ctx_) { fz_register_document_handlers(ctx_); }
    fz_catch(ctx_) { failure.capture(ctx_); }
    if (failure.failed) {
        fz_drop_context(ctx_);
        ctx_ = nullptr;
        failure.raise_if_failed();
    }
}

Context::~Context() { fz_drop_context(ctx_); }

bool Context::out_of_memory() const noexcept {
    return allocator_->refused.load(std::memory_order_relaxed);
}

Document::Document(Context& context, const std::filesystem::path& path) : context_(context) {
    Failure failure;
    const std::string name = path_utf8(path);
    doc_ = open_document(context_.get(), name.c_str(), &failure);
    failure.raise_if_failed();
}

Document::~Document() { fz_drop_document(context_.get(), doc_); }

bool Document::needs_password() {
    fz_context* ctx = context_.get();
    Failure failure;
    int result = 0;
    fz_var(result);
    fz_try(ctx) { result = fz_needs_password(ctx, doc_); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
    return result != 0;
}

bool Document::authenticate(const std::string& password) {
    fz_context* ctx = context_.get();
    Failure failure;
    int result = 0;
    fz_var(result);
    fz_try(ctx) { result = fz_authenticate_password(ctx, doc_, password.c_str()); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
    return result != 0;
}

bool Document::is_reflowable() {
    fz_context* ctx = context_.get();
    Failure failure;
    int result = 0;
    fz_var(result);
    fz_try(ctx) { result = fz_is_document_reflowable(ctx, doc_); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
    return result != 0;
}

void Document::layout(float width_pt, float height_pt, float font_size_pt) {
    fz_context* ctx = context_.get();
    Failure failure;
    fz_try(ctx) { fz_layout_document(ctx, doc_, width_pt, height_pt, font_size_pt); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
}

int Document::page_count() {
    fz_context* ctx = context_.get();
    Failure failure;
    int count = 0;
    fz_var(count);
    fz_try(ctx) { count = fz_count_pages(ctx, doc_); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
    return count;
}

void Document::release_unused_objects() noexcept {
    fz_context* ctx = context_.get();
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

Page::Page(Document& document, int index) : context_(document.context()) {
    fz_context* ctx = context_.get();
    Failure failure;
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx) { page = fz_load_page(ctx, document.get(), index); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
    if (context_.out_of_memory()) {
        fz_drop_page(ctx, page);
        throw std::bad_alloc();
    }
    page_ = page;
}

Page::~Page() { fz_drop_page(context_.get(), page_); }

Rect Page::bounds() {
    fz_context* ctx = context_.get();
    Failure failure;
    fz_rect r = fz_empty_rect;
    fz_var(r);
    fz_try(ctx) { r = fz_bound_page(ctx, page_); }
    fz_catch(ctx) { failure.capture(ctx); }
    failure.raise_if_failed();
    return Rect{r.x0, r.y0, r.x1, r.y1};
}

DisplayList::DisplayList(Context& context, Page& page) : context_(context) {
    Failure failure;
    fz_display_list* list = new_list(context_.get(), page.get(), &failure);
    failure.raise_if_failed();
    if (context_.out_of_memory()) {
        fz_drop_display_list(context_.get(), list);
        throw std::bad_alloc();
    }
    list_ = list;
}

DisplayList::~DisplayList() { fz_drop_display_list(context_.get(), list_); }

Pixmap::Pixmap(Context& context, DisplayList& list, const Rect& page, float scale,
               const IRect& clip)
    : context_(context) {
    Failure failure;
    const fz_irect box{clip.x0, clip.y0, clip.x1, clip.y1};
    fz_pixmap* pix = render_clip(context_.get(), list.get(), page_matrix(page, scale), box, &failure);
    failure.raise_if_failed();
    if (context_.out_of_memory()) {
        fz_drop_pixmap(context_.get(), pix);
        throw std::bad_alloc();
    }
    pix_ = pix;
}

Pixmap::~Pixmap() { fz_drop_pixmap(context_.get(), pix_); }

int Pixmap::x() const { return fz_pixmap_x(context_.get(), pix_); }
int Pixmap::y() const { return fz_pixmap_y(context_.get(), pix_); }
int Pixmap::width() const { return fz_pixmap_width(context_.get(), pix_); }
int Pixmap::height() const { return fz_pixmap_height(context_.get(), pix_); }
std::size_t Pixmap::stride() const {
    return static_cast<std::size_t>(fz_pixmap_stride(context_.get(), pix_));
}
const std::uint8_t* Pixmap::samples() const { return fz_pixmap_samples(context_.get(), pix_); }

} // namespace tessvane::mupdf
