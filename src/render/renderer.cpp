// The renderer: the selected pages of one document become the rows of one long image, top to
// bottom, which the ImageSink cuts into parts and has encoded. This comment is the map of how
// that work is spread over threads; the files it names hold the details.
//
// Two phases. Planning (plan_pages) runs on the rendering thread alone: it reads the size of
// every selected page (from a PDF page's object alone, without loading the page), stores where
// each goes in the job database, and checks the size limits and the free space. With the option
// `trim`, the pages to trim are also loaded and their display lists run through MuPDF's
// bounding-box device, and only the rows that keep their content (and a band of paper) are
// planned: every height after that, the parts', the progress' and the free space's, is the
// trimmed one. Rendering (render_pages) then makes the long image strip by strip: a strip is at
// most strip_rows() rows of one page (16 to 512, from the memory budget), drawn at the canvas
// width with the page centred between margins of the background colour; the strips of a
// trimmed page start at its first kept row.
//
// Threads. The rendering thread is the document job's own: it runs render_pages, asks for
// strips, takes them in order and writes them into the sink. The worker pool (worker_pool.h) is
// the process's shared pool of one thread fewer than machine_worker_threads() (the cores, at most
// limits::max_render_threads), and at least one, because the rendering thread joins it whenever
// it waits: a thread that waits for a task runs queued tasks instead of sleeping. JPEG and WebP
// parts have one more thread, the EncodePipeline's, which encodes the rows it is given while the
// next ones are drawn. PNG parts need none: the PNG writer is fed on the rendering thread and
// compresses on the pool.
//
// Tasks on the pool run in the order they were posted, and no task waits for another:
//   record    PageRecorder::record loads the next page and records its display list, through
//             the recorder's ThreadContext, while the strips of the page before are drawn. One
//             page at a time, and nothing else touches the document meanwhile.
//   draw      StripDrawer::draw rasterises one strip from its page's display list into a pixel
//             buffer, through that buffer's ThreadContext, and paints the margins. Several
//             strips are drawn at once.
//   compress  For PNG, a strip that goes into one part whole and has at least
//             limits::min_strip_deflate_bytes of scanlines is compressed by a task its drawing
//             posts (StripDrawer::compress), as a piece of its own that gives the pixel buffer
//             back at once.
//   deflate   The rest of a PNG part's scanlines is cut into blocks of limits::deflate_block_bytes,
//             each compressed with the 32 KiB before it as dictionary (BlockDeflate), and the
//             pieces are spliced in between: one ordinary zlib stream per part, at level 6.
//
// Who owns what. A page's PageDrawing (its display list) is shared by its entry in render_pages
// and by the strips drawn from it, and is dropped on the rendering thread only. The StripDrawer
// owns the pixel buffers, each with a ThreadContext of its own: a strip holds one from the
// moment it is asked for until it is written, or until its compression gives it back, and holds
// its compressed piece (DeflatedRows) until it is written. BlockDeflate owns a ring of blocks:
// the rendering thread fills one while the pool compresses the others. The EncodePipeline copies
// rows into blocks of its own for the encoding thread. Whoever posts a task waits for it before
// the data it uses goes away, also when an error unwinds (the destructors wait quietly).
//
// Order. Pages are recorded in page order; strips are taken in the order they were asked for,
// whatever order they are drawn in; BlockDeflate hands out its blocks in order, and the
// EncodePipeline runs its work in the order it was given. So neither the pictures nor the bytes
// of a file depend on the number of threads or on timing.
//
// Caps. Memory is bounded whatever the number of cores, by the constants in model/limits.h:
// pages whose strips are in flight (max_pages_ahead, each holding its display list), strips
// asked for and not yet written (max_strips_in_flight), pixel buffers (strip_buffers_per_thread,
// max_strip_buffers), bytes of compressed strips waiting (max_waiting_compressed_bytes), blocks
// held by one PNG stream (max_deflate_blocks) and row blocks waiting for the encoding thread
// (encoder_queued_blocks). Since a compressed strip gives its buffer back, the strips behind a
// slow, dense one are drawn and compressed while it is drawn, as far as these caps allow.
//
// Stops and failures. A stop is tested once per page, before it is loaded, and once per strip,
// before it is written. A task's failure is rethrown on the rendering thread when it takes the
// page or the strip, or when the PNG writer waits for the block; an encoding thread's, at the
// next call into the EncodePipeline.
//
// The sequential switch. threaded_rendering() (worker_pool.h) is false when the environment sets
// TESSVANE_SEQUENTIAL=1: there is no pool, a page is recorded when it is taken, one strip at a
// time is drawn when it is taken, PNG parts are compressed as one deflate stream fed
// limits::png_rows_per_feed rows at a time, and JPEG and WebP parts are encoded on the rendering
// thread. The pictures are the same; JPEG and WebP files are the same bytes, and PNG files differ
// only in how the stream is cut into IDAT chunks and blocks.

#include "render/renderer.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/document_types.h"
#include "model/image_format.h"
#include "model/limits.h"
#include "model/page_range.h"
#include "model/paper.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "prepare/preparation.h"
#include "render/image_sink.h"
#include "render/mupdf.h"
#include "render/page_recorder.h"
#include "render/strip_drawer.h"
#include "render/worker_pool.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace tessvane {

namespace {

struct Plan {
    int selected_count = 0;
    std::int64_t canvas_width = 0;
    std::int64_t total_height = 0;
};

enum class Trim { off, end, pages };

Trim trim_of(const Options& o) {
    if (o.trim == "end") {
        return Trim::end;
    }
    return o.trim == "pages" ? Trim::pages : Trim::off;
}

// The rows of a page kept in the long image: `height` rows from row `top` of its pixel bounds.
struct KeptRows {
    std::int64_t top = 0;
    std::int64_t height = 0;
};

// The rows kept of a page whose pixel bounds are `bounds` (bounds.y0 its first row) and whose
// content covers the device rectangle `content`: `above` rows of paper above the content and
// `below` under it, as far as the page reaches. A page that draws nothing within its bounds
// keeps its first row.
KeptRows kept_rows(const mupdf::IRect& bounds, const mupdf::IRect& content, std::int64_t above,
                   std::int64_t below) {
    const std::int64_t height = bounds.height();
    const std::int64_t first = std::max<std::int64_t>(std::int64_t{content.y0} - bounds.y0, 0);
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{content.y1} - bounds.y0, height);
    if (content.height() <= 0 || content.width() <= 0 || last <= first || content.x1 <= bounds.x0 ||
        content.x0 >= bounds.x1) {
        return {0, 1};
    }
    const std::int64_t top = std::max<std::int64_t>(first - above, 0);
    const std::int64_t bottom = std::min(last + below, height);
    return {top, bottom - top};
}

// The page's rows that the long image keeps, measured on its display list.
KeptRows trim_page(mupdf::Document& document, int index, float scale, const mupdf::IRect& bounds,
                   Trim trim, const Options& o) {
    mupdf::Page page(document, index);
    mupdf::DisplayList list(document.context(), page);
    const mupdf::IRect content =
        mupdf::content_pixel_bounds(document.context(), list, page.bounds(), scale);
    if (trim == Trim::end) {
        return kept_rows(bounds, content, bounds.height(), o.gap);
    }
    return kept_rows(bounds, content, limits::trim_band_rows, limits::trim_band_rows);
}

Plan plan_pages(mupdf::Document& document, Database& database, JobContext& context) {
    const Options& o = context.options;
    if (document.page_count() == 0) {
        throw Error(mupdf::damaged_document_message("0 pages"));
    }
    const auto intervals = page_intervals(o.page_range, document.page_count());
    const Sizing sizing = sizing_of(o);
    Plan plan;
    for (const auto& [first, last] : intervals) {
        plan.selected_count += last - first + 1;
    }
    if (plan.selected_count == 0) {
        throw Error(text(Texts::tr("文档没有可转换的页面，或页码范围超出文档页数。")));
    }
    // height: the page's rows that the long image keeps; top: the first of them, counted from
    // the page's own first row (0 unless trimmed); full: the page's height untrimmed.
    database.exec("CREATE TABLE pages (seq INTEGER PRIMARY KEY, idx INTEGER, scale REAL, "
                  "width INTEGER, height INTEGER, top INTEGER, full INTEGER)");
    const Trim trim = trim_of(o);
    plan.total_height =
        2 * std::int64_t{o.padding} + std::int64_t{o.gap} * (plan.selected_count - 1);
    database.exec("BEGIN");
    auto insert = database.prepare("INSERT INTO pages VALUES (?, ?, ?, ?, ?, ?, ?)");
    std::int64_t seq = 0;
    for (const auto& [first, last] : intervals) {
        for (int index = first; index <= last; ++index) {
            context.check();
            ++seq;
            const mupdf::Rect rect = document.page_bounds(index);
            if (!(rect.width() > 0) || !(rect.height() > 0)) {
                throw Error(text(Texts::tr("第 %1 页尺寸无效。"), index + 1));
            }
            const float scale = sizing == Sizing::width ? static_cast<float>(o.width) / rect.width()
                                                        : static_cast<float>(o.dpi) / 72.0f;
            const mupdf::IRect bounds = mupdf::page_pixel_bounds(rect, scale);
            const std::int64_t width = bounds.width();
            const std::int64_t height = bounds.height();
            if (width <= 0 || height <= 0) {
                throw Error(
                    text(Texts::tr("第 %1 页过小，按当前宽度或 DPI 不足 1 像素，无法转换。"),
                         index + 1));
            }
            if (width > limits::max_page_width || height > limits::max_page_height) {
                throw Error(text(Texts::tr("单页尺寸过大，请降低输出宽度或 DPI。")));
            }
            KeptRows kept{0, height};
            if (trim == Trim::pages || (trim == Trim::end && seq == plan.selected_count)) {
                kept = trim_page(document, index, scale, bounds, trim, o);
            }
            insert.run({seq, std::int64_t{index}, static_cast<double>(scale), width, kept.height,
                        kept.top, height});
            document.release_unused_objects();
            plan.canvas_width = std::max(plan.canvas_width, width);
            plan.total_height += kept.height;
            context.progress(0.2 + 0.05 * static_cast<double>(seq) / plan.selected_count,
                             text(Texts::tr("读取页面 · %1/%2"), seq, plan.selected_count));
        }
    }
    database.exec("COMMIT");
    plan.canvas_width += 2 * std::int64_t{o.padding};
    if (plan.canvas_width > limits::max_canvas_width) {
        throw Error(text(Texts::tr("长图总宽度超过 32768 像素，请减小宽度或外边距。")));
    }
    return plan;
}

void check_free_space(const Plan& plan, const std::filesystem::path& stage, const Options& o) {
    const std::int64_t rows = o.max_height > 0
                                  ? std::min<std::int64_t>(plan.total_height, o.max_height)
                                  : plan.total_height;
    const std::int64_t estimate = plan.canvas_width * rows * 3;
    const std::int64_t needed =
        std::min(estimate, limits::free_space_cap) + limits::free_space_reserve;
    if (free_space(stage) < needed) {
        throw Error(text(Texts::tr("保存目录可用空间不足。")));
    }
}

// The rendering phase of the comment at the top of this file; without `pool`, all of it on this
// thread.
void render_pages(mupdf::Document& document, Database& database, ImageSink& sink, const Plan& plan,
                  JobContext& context, WorkerPool* pool) {
    const Options& o = context.options;
    const Rgb background = parse_colour(o.background);
    const int canvas_width = static_cast<int>(plan.canvas_width);
    const int strip_height = strip_rows(o.memory_mb, canvas_width);

    struct Pending {
        int seq = 0;
        std::int64_t top = 0; // the page's first row in the long image
        std::shared_ptr<PageDrawing> page;
        int requested = 0; // rows asked of the drawer
        int taken = 0;     // rows written
    };
    // Before the drawer and the recorder: the strips use the drawings, and both go before
    // anything else may touch the document.
    std::deque<Pending> pages;
    StripDrawer drawer(document.context(), pool, canvas_width, strip_height, background,
                       image_format_of(o).format == ImageFormat::png ? limits::png_compression_level
                                                                     : -1);
    PageRecorder recorder(document, pool);

    auto rows = database.prepare("SELECT * FROM pages ORDER BY seq");
    bool more_pages = true;
    int started_seq = 0;
    std::int64_t next_top = o.padding;
    // Starts recording the next planned page; false after the last one.
    const auto start_next = [&] {
        if (!more_pages || !rows.step()) {
            more_pages = false;
            return false;
        }
        context.check();
        started_seq = static_cast<int>(rows.column_int(0));
        PagePlacement placement;
        placement.index = static_cast<int>(rows.column_int(1));
        placement.scale = static_cast<float>(rows.column_double(2));
        placement.width = static_cast<int>(rows.column_int(3));
        placement.height = static_cast<int>(rows.column_int(4));
        placement.top = static_cast<int>(rows.column_int(5));
        placement.below = static_cast<int>(rows.column_int(6)) - placement.top - placement.height;
        placement.offset_x = (canvas_width - placement.width) / 2;
        recorder.start(placement);
        return true;
    };
    // Takes the next page's drawing, recorded ahead or now; false after the last page.
    const auto load_next = [&] {
        if (!recorder.started() && !start_next()) {
            return false;
        }
        Pending next;
        next.seq = started_seq;
        next.top = next_top;
        next.page = recorder.take();
        next_top += next.page->height + std::int64_t{o.gap};
        pages.push_back(std::move(next));
        return true;
    };
    // Keeps the drawer busy: asks for the next strips, loading pages as they are reached, and
    // starts recording the page after once the last page's strips have all been asked for.
    const auto request_more = [&] {
        while (drawer.has_room()) {
            if (pages.empty() || pages.back().requested == pages.back().page->height) {
                if (pages.size() >= limits::max_pages_ahead || !load_next()) {
                    return;
                }
            }
            Pending& last = pages.back();
            const int k = std::min(strip_height, last.page->height - last.requested);
            const std::int64_t start = last.top + last.requested;
            const bool whole = start / sink.limit() == (start + k - 1) / sink.limit();
            drawer.request(last.page, last.requested, k, whole);
            last.requested += k;
            if (last.requested == last.page->height && !recorder.started()) {
                start_next();
            }
        }
    };

    sink.blank(o.padding);
    std::int64_t rows_done = o.padding;
    for (;;) {
        request_more();
        if (drawer.empty()) {
            break;
        }
        if (!drawer.ready()) {
            drawer.help(); // strips behind a slow one free their buffers meanwhile
            continue;
        }
        context.check();
        const DrawnStrip strip = drawer.take();
        sink.write(strip.pixels, strip.scanlines);
        drawer.pop();
        Pending& current = pages.front();
        current.taken += strip.pixels.height;
        if (current.taken < current.page->height) {
            continue;
        }
        rows_done += current.page->height;
        if (current.seq != plan.selected_count) {
            sink.blank(o.gap);
            rows_done += o.gap;
        }
        context.progress(0.25 + 0.7 * static_cast<double>(rows_done) /
                                    static_cast<double>(plan.total_height),
                         text(Texts::tr("渲染页面 · %1/%2"), current.seq, plan.selected_count));
        pages.pop_front();
    }
    sink.blank(o.padding);
    sink.flush();
}

void layout_if_reflowable(mupdf::Document& document, const Options& o) {
    if (!document.is_reflowable()) {
        return;
    }
    const auto [width_mm, height_mm] = page_dimensions(o);
    const auto to_points = [](double mm) { return static_cast<float>(mm * 72.0 / 25.4); };
    document.layout(to_points(width_mm), to_points(height_mm), static_cast<float>(o.font_size));
}

} // namespace

int strip_rows(int memory_mb, int canvas_width) {
    const std::int64_t budget = memory_budget_bytes(memory_mb);
    const std::int64_t rows = budget / (std::int64_t{canvas_width} * limits::strip_bytes_per_pixel);
    return static_cast<int>(std::clamp(rows, limits::min_strip_rows, limits::max_strip_rows));
}

RenderResult render_document(const std::filesystem::path& source,
                             const std::filesystem::path& stage, JobContext& context) {
    const std::filesystem::path prepared = prepare_source(source, context);
    context.check();

    mupdf::Context mu;
    mupdf::Document document(mu, prepared);
    RenderResult result;
    result.database = Database::open(context.work / "pages.sqlite");
    try {
        result.database.exec("PRAGMA synchronous=OFF");
        if (document.needs_password()) {
            const std::string& password = context.options.password;
            if (!document.authenticate(password) &&
                (password.empty() || !document.authenticate(""))) {
                throw Error(text(Texts::tr("文档有密码，请在排版参数中填写正确的文档密码。")));
            }
        }
        layout_if_reflowable(document, context.options);
        const Plan plan = plan_pages(document, result.database, context);
        check_free_space(plan, stage, context.options);

        const bool threaded = threaded_rendering();
        ImageSink sink(context, result.database, static_cast<int>(plan.canvas_width),
                       plan.total_height, stage, threaded);
        try {
            render_pages(document, result.database, sink, plan, context,
                         threaded ? &shared_worker_pool() : nullptr);
        } catch (...) {
            sink.close();
            throw;
        }
        sink.close();
        if (sink.written() != plan.total_height || sink.part_row() != sink.part_height() ||
            sink.recorded_parts() != sink.total_parts()) {
            throw Error(text(Texts::tr("长图完整性校验失败，未发布输出。")));
        }
        result.selected_count = plan.selected_count;
        result.canvas_width = static_cast<int>(plan.canvas_width);
        result.total_height = plan.total_height;
        result.total_parts = sink.total_parts();
    } catch (...) {
        result.database.close();
        throw;
    }
    return result;
}

} // namespace tessvane
