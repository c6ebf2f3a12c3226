/*
 * Times the drawing and the encoding of one long image separately, in the CPU time of the calling
 * thread. LongImage fixes the page sizes, canvas and strip height when constructed, and run() then
 * sends padding, pages and gaps from top to bottom to each EncodeOnly it is given. An encoder must
 * have been built with this image's canvas width and total height, because end() compares the rows
 * it received with that height.
 */
#include "render_passes.h"

#include "render/renderer.h"
#include "render/strip_drawer.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <time.h>

namespace fs = std::filesystem;

namespace tessvane::render_bench {

namespace {

// Returns the path so that a member initializer can empty the folder and store its name in one
// step.
fs::path fresh_folder(const fs::path& path) {
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

} // namespace

CpuClock::time_point CpuClock::now() {
    timespec t{};
    // This clock counts only the calling thread, so both ends of an interval must be taken on the
    // same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

double seconds_since(CpuClock::time_point start) {
    return std::chrono::duration<double>(CpuClock::now() - start).count();
}

// Members are built in the order the class declares them: the cancel and event objects before the
// context that takes them, and the emptied folder before the sink.
EncodeOnly::EncodeOnly(const Options& options, int width, std::int64_t height, const fs::path& work)
    : context_(options, cancel_, events_, work), database_(Database::open(":memory:")),
      stage_(fresh_folder(work / options.image_format)), height_(height),
      sink_(context_, database_, width, height, stage_, false) {}

EncodeOnly::~EncodeOnly() {
    // The sink is closed before its folder goes. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    sink_.close();
    std::error_code ignored;
    fs::remove_all(stage_, ignored);
}

void EncodeOnly::write(const RgbView& rows) {
    const auto started = CpuClock::now();
    sink_.write(rows);
    seconds_ += seconds_since(started);
}

void EncodeOnly::blank(std::int64_t rows) {
    const auto started = CpuClock::now();
    sink_.blank(rows);
    seconds_ += seconds_since(started);
}

void EncodeOnly::end() {
    const auto started = CpuClock::now();
    // The flush counts as encoding time, while closing and the checks below do not.
    sink_.flush();
    seconds_ += seconds_since(started);
    sink_.close();
    if (sink_.written() != height_ || sink_.part_row() != sink_.part_height() ||
        sink_.recorded_parts() != sink_.total_parts()) {
        throw std::logic_error("encode pass: row count differs from the plan");
    }
    for (const auto& entry : fs::directory_iterator(stage_)) {
        bytes_ += static_cast<std::int64_t>(entry.file_size());
    }
}

LongImage::LongImage(const fs::path& pdf, const Options& options)
    : options_(options), document_(context_, pdf) {
    const int count = document_.page_count();
    // Pages have count - 1 gaps between them, and max() stops an empty document from subtracting
    // one. With padding 10, gap 5 and three pages this starts at 20 + 10 = 30.
    total_height_ =
        2 * std::int64_t{options_.padding} + std::int64_t{options_.gap} * std::max(0, count - 1);
    int widest = 0;
    for (int index = 0; index < count; ++index) {
        mupdf::Page page(document_, index);
        const mupdf::Rect rect = page.bounds();
        // PDF units are 1/72 inch, so 144 dpi gives scale 2, as does a width of 1200 for a page
        // 600 units wide.
        const float scale = options_.sizing == "width"
                                ? static_cast<float>(options_.width) / rect.width()
                                : static_cast<float>(options_.dpi) / 72.0f;
        const mupdf::IRect bounds = mupdf::page_pixel_bounds(rect, scale);
        document_.release_unused_objects();
        PagePlacement placement;
        placement.index = index;
        placement.scale = scale;
        placement.width = static_cast<int>(bounds.width());
        placement.height = static_cast<int>(bounds.height());
        pages_.push_back(placement);
        widest = std::max(widest, placement.width);
        total_height_ += placement.height;
    }
    canvas_width_ = widest + 2 * options_.padding;
    for (PagePlacement& placement : pages_) {
        // Needs the widest page, hence the second loop. An odd spare pixel goes to the right:
        // canvas 1020 and page 901 leave 59 and 60.
        placement.offset_x = (canvas_width_ - placement.width) / 2;
    }
    strip_height_ = strip_rows(options_.memory_mb, canvas_width_);
    plan_seconds_ = seconds_since(created_);
}

void LongImage::run(const std::vector<EncodeOnly*>& encoders) {
    const auto started = CpuClock::now();
    const auto blank = [&](std::int64_t rows) {
        for (EncodeOnly* encoder : encoders) {
            encoder->blank(rows);
        }
    };
    {
        StripDrawer drawer(context_, nullptr, canvas_width_, strip_height_,
                           parse_colour(options_.background));
        PageRecorder recorder(document_, nullptr);
        blank(options_.padding);
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            recorder.start(pages_[i]);
            const std::shared_ptr<PageDrawing> page = recorder.take();
            // A page of 2500 rows with strips of 1000 is drawn as 1000, 1000 and 500.
            for (int first = 0; first < page->height; first += strip_height_) {
                drawer.request(page, first, std::min(strip_height_, page->height - first));
                const DrawnStrip strip = drawer.take();
                for (EncodeOnly* encoder : encoders) {
                    encoder->write(strip.pixels);
                }
                // Popped only after the encoders have read the strip, since its pixels lie in the
                // drawer's reused buffer.
                drawer.pop();
            }
            if (i + 1 != pages_.size()) {
                blank(options_.gap);
            }
        }
        blank(options_.padding);
    }
    for (EncodeOnly* encoder : encoders) {
        encoder->end();
    }
    // With encoders the elapsed time includes their work, so the earlier raster time is left
    // alone.
    if (encoders.empty()) {
        raster_seconds_ = plan_seconds_ + seconds_since(started);
    }
}

} // namespace tessvane::render_bench
