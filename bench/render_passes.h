#pragma once
// The render benchmark's in-process passes: the engine's own drawing and its own image writers,
// each on the calling thread alone, timed in that thread's CPU time.

#include "model/job_context.h"
#include "model/local_events.h"
#include "model/options.h"
#include "render/image_sink.h"
#include "render/mupdf.h"
#include "render/page_recorder.h"
#include "render/rgb_image.h"
#include "store/database.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tessvane::render_bench {

// CPU time of the calling thread. The in-process passes run on one thread, so their CPU time is
// what they take on a core of their own, however busy the machine is with other work.
struct CpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CpuClock>;
    static constexpr bool is_steady = true;
    static time_point now();
};

double seconds_since(CpuClock::time_point start);

// encode-only: the engine's image sink for one format, unthreaded. It cuts the rows into the
// engine's parts and feeds each to the format's part writer on the calling thread (PNG: one
// deflate stream per part, fed 64 scanlines at a time; JPEG: one baseline JPEG per part, fed
// block by block). Only the sink's calls are timed. The parts go to `work`/FORMAT, which is
// emptied first and deleted at the end.
class EncodeOnly {
public:
    EncodeOnly(const Options& options, int width, std::int64_t height,
               const std::filesystem::path& work);
    ~EncodeOnly();
    EncodeOnly(const EncodeOnly&) = delete;
    EncodeOnly& operator=(const EncodeOnly&) = delete;

    void write(const RgbView& rows);
    void blank(std::int64_t rows);
    // Completes the last part, checks that every planned row arrived and counts the bytes of
    // every part.
    void end();

    double seconds() const { return seconds_; }
    std::int64_t bytes() const { return bytes_; }

private:
    LocalCancel cancel_;
    LocalEventQueue events_;
    JobContext context_;
    Database database_;
    std::filesystem::path stage_;
    std::int64_t height_;
    ImageSink sink_;
    double seconds_ = 0;
    std::int64_t bytes_ = 0;
};

// The long image of one PDF at the engine's geometry (options `width`, `padding`, `gap`, strip
// height from `memory_mb`), drawn page by page and strip by strip with the engine's own page
// recorder and strip drawer, without a worker pool: everything on the calling thread, each
// strip into the drawer's one reused buffer.
class LongImage {
public:
    // Opens the document and measures every page, as the engine's planning does.
    LongImage(const std::filesystem::path& pdf, const Options& options);

    int pages() const { return static_cast<int>(pages_.size()); }
    int canvas_width() const { return canvas_width_; }
    std::int64_t total_height() const { return total_height_; }
    int strip_height() const { return strip_height_; }

    // Records every page and draws it in strips of `strip_height` rows (plus the engine's two
    // rows of overlap on each side). Without encoders that is all, and the time is kept as
    // `raster_seconds`. With encoders each strip is also handed to them, with padding and gaps
    // as blank rows: the same calls the engine makes of its image sink.
    void run(const std::vector<EncodeOnly*>& encoders);

    // raster-only: context, opening and planning plus the last run without encoders.
    double raster_seconds() const { return raster_seconds_; }

private:
    CpuClock::time_point created_ = CpuClock::now(); // first: the MuPDF context and document follow
    Options options_;
    mupdf::Context context_;
    mupdf::Document document_;
    std::vector<PagePlacement> pages_;
    int canvas_width_ = 0;
    std::int64_t total_height_ = 0;
    int strip_height_ = 0;
    double plan_seconds_ = 0;
    double raster_seconds_ = 0;
};

} // namespace tessvane::render_bench
