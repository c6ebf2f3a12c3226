#pragma once
// RAII wrappers over the MuPDF objects the renderer uses. MuPDF errors become tessvane::Error
// carrying MuPDF's own message; no C++ exception ever crosses a MuPDF jump frame.
// All objects of one Context must be used on one thread and destroyed before the context; other
// threads draw display lists through a ThreadContext of their own.

#include "model/limits.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct fz_context;
struct fz_document;
struct fz_page;
struct fz_display_list;

namespace tessvane::mupdf {

class PageTree;

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::int64_t width() const { return std::int64_t{x1} - x0; }
    std::int64_t height() const { return std::int64_t{y1} - y0; }
};

class Context {
public:
    // `store_bytes` caps MuPDF's resource cache. The context has MuPDF's locks, so that
    // ThreadContexts of it may draw on other threads.
    explicit Context(std::size_t store_bytes = 32u << 20);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    fz_context* get() const { return ctx_; }

    // True once MuPDF has been refused memory, even where MuPDF itself carried on without the
    // object it could not allocate (an image left out, say). Pages, display lists and drawings
    // then throw std::bad_alloc, so that a document that outgrows the memory ceiling fails
    // instead of coming out incomplete.
    bool out_of_memory() const noexcept;

private:
    struct Allocator;
    struct Locks;
    std::unique_ptr<Allocator> allocator_;
    std::unique_ptr<Locks> locks_;
    fz_context* ctx_ = nullptr;
};

// A clone of a Context for one more thread: it shares the allocator, the resource store and the
// locks, and has an error stack of its own. It may move between threads but is used by one at a
// time, and goes before the Context.
class ThreadContext {
public:
    explicit ThreadContext(Context& base);
    ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
    fz_context* get() const { return ctx_; }
    Context& base() const { return base_; }

private:
    Context& base_;
    fz_context* ctx_ = nullptr;
};

class Document {
public:
    // Opens by file name; fails with MuPDF's message.
    Document(Context& context, const std::filesystem::path& path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool needs_password();
    bool authenticate(const std::string& password);
    bool is_reflowable();
    void layout(float width_pt, float height_pt, float font_size_pt);
    int page_count();
    // The bounds of page `index`, as Page(document, index).bounds() gives them. A PDF page's
    // come from its page object alone (its boxes, rotation and unit), without loading the page:
    // its annotations and a scan of its resources for transparency are not needed for a size.
    Rect page_bounds(int index);
    // Drops parsed PDF objects that nothing uses any more, so that memory does not grow with
    // the number of pages visited. Call after each page. The drop walks every object of the
    // file, so it runs only every limits::pages_per_object_release + page_count / 1024 calls,
    // which keeps its cost per page independent of the length of the document. Does nothing for
    // other formats.
    void release_unused_objects() noexcept;
    // The same through `thread`, on the thread that holds the document at the time.
    void release_unused_objects(ThreadContext& thread) noexcept;
    fz_document* get() const { return doc_; }
    Context& context() const { return context_; }

private:
    friend class Page;
    // Loads page `index` through `ctx`. The first call on a PDF also loads MuPDF's map from
    // page numbers to page objects (mupdf_page_tree.h), which makes every later lookup
    // independent of the shape of the page tree.
    fz_page* load_page(fz_context* ctx, int index);
    void release_unused_objects(fz_context* ctx) noexcept;

    Context& context_;
    fz_document* doc_ = nullptr;
    std::unique_ptr<PageTree> page_tree_;
    int release_interval_ = limits::pages_per_object_release;
    int calls_since_release_ = 0;
};

// The document's objects may move to another thread, one thread at a time: a Page loaded
// through a ThreadContext is used and destroyed on the thread of that context, while no other
// thread uses the document.
class Page {
public:
    Page(Document& document, int index);
    Page(Document& document, int index, ThreadContext& thread);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    Rect bounds();
    fz_page* get() const { return page_; }

private:
    Page(Document& document, int index, fz_context* ctx);

    Context& context_;
    fz_context* ctx_; // the context the page was loaded through
    fz_page* page_ = nullptr;
};

// A page's drawing commands, annotations included, recorded once and replayed per strip.
class DisplayList {
public:
    DisplayList(Context& context, Page& page);
    // Records through `thread` (the page's context); the list is then used like one recorded
    // through the base Context, and destroyed on its thread.
    DisplayList(ThreadContext& thread, Page& page);
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;
    fz_display_list* get() const { return list_; }

private:
    DisplayList(Context& context, fz_context* ctx, Page& page);

    Context& context_;
    fz_display_list* list_ = nullptr;
};

// Rasterises `list` on white, with the matrix that moves `page` to the origin and scales it by
// `scale`, clipped to the device rectangle `clip`, into memory of the caller: clip.height() rows
// of clip.width() * 3 bytes (RGB, no alpha), `stride` bytes apart. The list's context and
// `context`'s base must be the same. Fails with MuPDF's message, or std::bad_alloc.
void draw_clip(ThreadContext& context, DisplayList& list, const Rect& page, float scale,
               const IRect& clip, std::uint8_t* samples, std::size_t stride);

// The device rectangle that `list` draws into, with the matrix that moves `page` to the origin
// and scales it by `scale`, as MuPDF's bounding-box device measures it (clips taken into
// account), rounded outward; an empty rectangle (zero height) when the list draws nothing. The
// list is run through `context`, which must be the one it was recorded through or its base.
// Fails with MuPDF's message, or std::bad_alloc.
IRect content_pixel_bounds(Context& context, DisplayList& list, const Rect& page, float scale);

// The device rectangle of a whole page at `scale`, rounded outward by MuPDF: the rectangle
// draw_clip's clips are cut from.
IRect page_pixel_bounds(const Rect& page, float scale);

// "文档已损坏或不完整，无法打开。" in the interface language, with MuPDF's `detail` after it.
std::string damaged_document_message(const std::string& detail);

} // namespace tessvane::mupdf
