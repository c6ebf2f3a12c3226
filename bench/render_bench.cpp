// tessvane-render-bench: times tessvane-batch on text-heavy and graphics-heavy PDFs and compares
// it with MuPDF rasterising alone and with the encoders alone on the same bytes. Run by hand;
// see README.md for the options and the meaning of each column.

#include "bench_support.h"
#include "child_launcher.h"
#include "generated_pdf.h"
#include "outside_tools.h"

#include "model/limits.h"
#include "model/options.h"
#include "platform/qt_application.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"
#include "render/document_job.h"
#include "render/image_sink.h"
#include "render/mupdf.h"
#include "render/renderer.h"
#include "render/rgb_image.h"
#include "render/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <jpeglib.h>
#include <mupdf/fitz.h>
#include <zlib.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace tessvane;
using bench_support::ChildOutcome;
using bench_support::Launcher;
using bench_support::median;
using bench_support::pdf_kind_name;
using bench_support::PdfKind;

namespace {

// CPU time of the calling thread. The in-process passes run on one thread, so their CPU time is
// what they take on a core of their own, however busy the machine is with other work.
struct CpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CpuClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

double seconds_since(CpuClock::time_point start) {
    return std::chrono::duration<double>(CpuClock::now() - start).count();
}

std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

// ---- raster-only pass -----------------------------------------------------------------------

// Rasterises `clip` of `list` into `samples` (clip-sized RGB, tight rows) on white, the way
// the engine renders a strip, but into memory the caller reuses. Only MuPDF code runs inside
// the jump frame; the message of a failure is copied into `message`.
bool render_strip(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_irect clip,
                  unsigned char* samples, char* message, std::size_t message_size) {
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    bool ok = true;
    fz_var(pix);
    fz_var(dev);
    fz_var(ok);
    fz_try(ctx) {
        pix = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), clip, nullptr, 0, samples);
        fz_clear_pixmap_with_value(ctx, pix, 255);
        dev = fz_new_draw_device_with_bbox(ctx, fz_identity, pix, &clip);
        fz_run_display_list(ctx, list, dev, ctm, fz_rect_from_irect(clip), nullptr);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx) {
        ok = false;
        const char* text = fz_caught_message(ctx);
        std::snprintf(message, message_size, "%s", text != nullptr ? text : "MuPDF error");
    }
    return ok;
}

// Receives the long image top to bottom in blocks of the full canvas width.
class RowConsumer {
public:
    virtual ~RowConsumer() = default;
    virtual void write(const RgbView& rows) = 0;
    virtual void end() = 0;
};

struct PageGeometry {
    int index = 0;
    float scale = 1;
    int width = 0;
    int height = 0;
};

// The long image of one PDF at the engine's geometry (options `width`, `padding`, `gap`,
// strip height from `memory_mb`), produced page by page and strip by strip with MuPDF.
class LongImage {
public:
    // Opens the document and measures every page, as the engine's planning does.
    LongImage(const fs::path& pdf, const Options& options)
        : options_(options), document_(context_, pdf) {
        const int count = document_.page_count();
        total_height_ = 2 * std::int64_t{options_.padding} +
                        std::int64_t{options_.gap} * std::max(0, count - 1);
        int widest = 0;
        for (int index = 0; index < count; ++index) {
            mupdf::Page page(document_, index);
            const mupdf::Rect rect = page.bounds();
            const float scale = options_.sizing == "width"
                                    ? static_cast<float>(options_.width) / rect.width()
                                    : static_cast<float>(options_.dpi) / 72.0f;
            const mupdf::IRect bounds = mupdf::page_pixel_bounds(rect, scale);
            pages_.push_back({index, scale, static_cast<int>(bounds.width()),
                              static_cast<int>(bounds.height())});
            widest = std::max(widest, pages_.back().width);
            total_height_ += pages_.back().height;
        }
        canvas_width_ = widest + 2 * options_.padding;
        strip_height_ = strip_rows(options_.memory_mb, canvas_width_);
        plan_seconds_ = seconds_since(created_);
    }

    int pages() const { return static_cast<int>(pages_.size()); }
    int canvas_width() const { return canvas_width_; }
    std::int64_t total_height() const { return total_height_; }
    int strip_height() const { return strip_height_; }

    // Rasterises every page in strips of `strip_height` rows (plus the engine's two rows of
    // overlap on each side) into one reused buffer. Without consumers that is all, and the
    // time is kept as `raster_seconds`. With consumers each strip is also centred on the
    // background and handed over, with padding and gaps as blank blocks of at most 128 rows:
    // the same blocks the engine's writers receive.
    void run(const std::vector<RowConsumer*>& consumers) {
        const auto started = CpuClock::now();
        const bool compose = !consumers.empty();
        const Rgb background = parse_colour(options_.background);
        RgbImage strip;
        RgbImage blank;
        if (compose) {
            strip.reset(canvas_width_, strip_height_, background);
            blank.reset(canvas_width_, static_cast<int>(limits::blank_block_rows), background);
        }
        const auto hand_over = [&](const RgbView& rows) {
            for (RowConsumer* consumer : consumers) {
                consumer->write(rows);
            }
        };
        const auto hand_over_blank = [&](std::int64_t rows) {
            while (rows > 0) {
                const auto n = static_cast<int>(std::min(rows, limits::blank_block_rows));
                hand_over(blank.view().rows(0, n));
                rows -= n;
            }
        };

        int widest = 0;
        for (const auto& p : pages_) {
            widest = std::max(widest, p.width);
        }
        std::vector<unsigned char> samples(static_cast<std::size_t>(widest) * 3 *
                                           static_cast<std::size_t>(strip_height_ + 4));
        if (compose) {
            hand_over_blank(options_.padding);
        }
        int composed_width = -1;
        char message[512] = {};
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const PageGeometry& g = pages_[i];
            mupdf::Page page(document_, g.index);
            const mupdf::Rect rect = page.bounds();
            const mupdf::IRect bounds = mupdf::page_pixel_bounds(rect, g.scale);
            mupdf::DisplayList list(context_, page);
            const fz_matrix ctm =
                fz_concat(fz_translate(-rect.x0, -rect.y0), fz_scale(g.scale, g.scale));
            const int offset_x = (canvas_width_ - g.width) / 2;
            for (int r = 0; r < g.height; r += strip_height_) {
                const int k = std::min(strip_height_, g.height - r);
                const fz_irect clip{bounds.x0, bounds.y0 + std::max(0, r - 2), bounds.x0 + g.width,
                                    bounds.y0 + std::min(g.height, r + k + 2)};
                if (!render_strip(context_.get(), list.get(), ctm, clip, samples.data(), message,
                                  sizeof message)) {
                    throw std::runtime_error(std::string("MuPDF: ") + message);
                }
                if (!compose) {
                    continue;
                }
                const RgbView tile{samples.data(), clip.x1 - clip.x0, clip.y1 - clip.y0,
                                   static_cast<std::size_t>(clip.x1 - clip.x0) * 3};
                if (g.width != composed_width) {
                    strip.fill(background);
                    composed_width = g.width;
                }
                strip.paste(tile.crop(0, bounds.y0 + r - clip.y0, g.width, k), offset_x, 0);
                hand_over(strip.view().rows(0, k));
            }
            if (compose && i + 1 != pages_.size()) {
                hand_over_blank(options_.gap);
            }
        }
        if (compose) {
            hand_over_blank(options_.padding);
            for (RowConsumer* consumer : consumers) {
                consumer->end();
            }
        } else {
            raster_seconds_ = plan_seconds_ + seconds_since(started);
        }
    }

    // Context, opening and planning plus the last run without consumers.
    double raster_seconds() const { return raster_seconds_; }

private:
    CpuClock::time_point created_ = CpuClock::now(); // first: the MuPDF context and document follow
    Options options_;
    mupdf::Context context_;
    mupdf::Document document_;
    std::vector<PageGeometry> pages_;
    int canvas_width_ = 0;
    std::int64_t total_height_ = 0;
    int strip_height_ = 0;
    double plan_seconds_ = 0;
    double raster_seconds_ = 0;
};

// ---- encode-only consumers ------------------------------------------------------------------

// Cuts the incoming rows into parts of at most `limit` rows, as the image sink does.
class PartCutter : public RowConsumer {
public:
    PartCutter(std::int64_t limit, std::int64_t total) : limit_(limit), total_(total) {}

    void write(const RgbView& rows) override {
        int cursor = 0;
        while (cursor < rows.height) {
            if (part_height_ == 0) {
                part_height_ = std::min(limit_, total_ - written_);
                part_row_ = 0;
                start_part(part_height_);
            }
            const auto n = static_cast<int>(
                std::min<std::int64_t>(rows.height - cursor, part_height_ - part_row_));
            part_rows(rows.rows(cursor, n));
            part_row_ += n;
            written_ += n;
            cursor += n;
            if (part_row_ == part_height_) {
                end_part();
                part_height_ = 0;
            }
        }
    }
    void end() override {
        if (written_ != total_ || part_height_ != 0) {
            throw std::logic_error("encode pass: row count differs from the plan");
        }
    }

    double seconds() const { return seconds_; }
    std::int64_t bytes() const { return bytes_; }

protected:
    virtual void start_part(std::int64_t rows) = 0;
    virtual void part_rows(const RgbView& rows) = 0;
    virtual void end_part() = 0;

    double seconds_ = 0;
    std::int64_t bytes_ = 0;

private:
    std::int64_t limit_;
    std::int64_t total_;
    std::int64_t written_ = 0;
    std::int64_t part_height_ = 0;
    std::int64_t part_row_ = 0;
};

// Deflate level 6, zlib format, default strategy and window, over scanlines with a 0 filter
// byte, fed at most 64 rows at a time from each block: the PNG writer's compression work
// (without chunk CRCs and file writes). Output goes to one reused buffer and is only counted.
class DeflateOnly final : public PartCutter {
public:
    DeflateOnly(int width, std::int64_t limit, std::int64_t total)
        : PartCutter(limit, total), row_bytes_(static_cast<std::size_t>(width) * 3 + 1) {
        if (deflateInit(&stream_, limits::png_compression_level) != Z_OK) {
            throw std::runtime_error("deflateInit failed");
        }
        scanlines_.assign(row_bytes_ * limits::png_rows_per_feed, 0);
        out_.resize(deflateBound(&stream_, static_cast<uLong>(scanlines_.size())));
    }
    ~DeflateOnly() override { deflateEnd(&stream_); }
    DeflateOnly(const DeflateOnly&) = delete;
    DeflateOnly& operator=(const DeflateOnly&) = delete;

private:
    void start_part(std::int64_t) override {}

    void part_rows(const RgbView& rows) override {
        const auto started = CpuClock::now();
        const auto feed = static_cast<int>(limits::png_rows_per_feed);
        for (int first = 0; first < rows.height; first += feed) {
            const int count = std::min(feed, rows.height - first);
            std::uint8_t* line = scanlines_.data();
            for (int r = 0; r < count; ++r, line += row_bytes_) {
                std::memcpy(line + 1, rows.row(first + r), row_bytes_ - 1);
            }
            run(scanlines_.data(), row_bytes_ * static_cast<std::size_t>(count), Z_NO_FLUSH);
        }
        seconds_ += seconds_since(started);
    }

    void end_part() override {
        const auto started = CpuClock::now();
        run(nullptr, 0, Z_FINISH);
        deflateReset(&stream_);
        seconds_ += seconds_since(started);
    }

    void run(const std::uint8_t* data, std::size_t size, int flush) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            stream_.next_out = out_.data();
            stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(out_.size(), UINT_MAX));
            const int code = deflate(&stream_, flush);
            if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
                throw std::runtime_error(std::string("deflate failed: ") + zError(code));
            }
            bytes_ += static_cast<std::int64_t>(out_.size() - stream_.avail_out);
            if (flush == Z_FINISH ? code == Z_STREAM_END
                                  : stream_.avail_in == 0 && stream_.avail_out != 0) {
                return;
            }
        }
    }

    z_stream stream_{};
    std::size_t row_bytes_;
    std::vector<std::uint8_t> scanlines_;
    std::vector<std::uint8_t> out_;
};

// libjpeg's error model stays inside the jpeg_* step functions below: each sets its own jump
// point, and only plain C data lives in a JpegStream.
struct JpegErrors {
    jpeg_error_mgr pub; // first member: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Hands libjpeg one reused buffer and only counts what passes through it.
struct CountingDestination {
    jpeg_destination_mgr pub; // first member
    JOCTET* buffer;
    std::size_t capacity;
    std::size_t total;
};

struct JpegStream {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    CountingDestination dest;
    bool created;
};

void jpeg_raise(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpeg_quiet(j_common_ptr) {}

void counting_init(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<CountingDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean counting_empty(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<CountingDestination*>(cinfo->dest);
    dest->total += dest->capacity;
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
    return TRUE;
}

void counting_term(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<CountingDestination*>(cinfo->dest);
    dest->total += dest->capacity - dest->pub.free_in_buffer;
}

void jpeg_release(JpegStream* s) noexcept {
    if (s->created) {
        jpeg_destroy_compress(&s->cinfo);
        s->created = false;
    }
}

// Starts one part with the engine's settings: quality, 4:4:4, standard Huffman tables, JFIF
// density. Each step returns false with libjpeg's message in s->errors after a failure.
bool jpeg_begin(JpegStream* s, int width, int height, int quality, int dpi) noexcept {
    jpeg_compress_struct* cinfo = &s->cinfo;
    s->errors.message[0] = '\0';
    cinfo->err = jpeg_std_error(&s->errors.pub);
    s->errors.pub.error_exit = jpeg_raise;
    s->errors.pub.output_message = jpeg_quiet;
    s->dest.pub.init_destination = counting_init;
    s->dest.pub.empty_output_buffer = counting_empty;
    s->dest.pub.term_destination = counting_term;
    if (setjmp(s->errors.jump) != 0) {
        jpeg_release(s);
        return false;
    }
    jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof *cinfo);
    s->created = true;
    cinfo->dest = &s->dest.pub;
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    for (int i = 0; i < cinfo->num_components; ++i) {
        cinfo->comp_info[i].h_samp_factor = 1;
        cinfo->comp_info[i].v_samp_factor = 1;
    }
    cinfo->write_JFIF_header = TRUE;
    cinfo->density_unit = 1;
    cinfo->X_density = static_cast<UINT16>(dpi);
    cinfo->Y_density = static_cast<UINT16>(dpi);
    cinfo->optimize_coding = FALSE;
    jpeg_start_compress(cinfo, TRUE);
    return true;
}

void jpeg_write_view(JpegStream* s, const RgbView* image) {
    JSAMPROW rows[32];
    for (int done = 0; done < image->height;) {
        const int count = std::min(32, image->height - done);
        for (int i = 0; i < count; ++i) {
            rows[i] = const_cast<JSAMPROW>(image->row(done + i));
        }
        jpeg_write_scanlines(&s->cinfo, rows, static_cast<JDIMENSION>(count));
        done += count;
    }
}

bool jpeg_add(JpegStream* s, const RgbView* image) noexcept {
    if (setjmp(s->errors.jump) != 0) {
        jpeg_release(s);
        return false;
    }
    jpeg_write_view(s, image);
    return true;
}

bool jpeg_end(JpegStream* s) noexcept {
    if (setjmp(s->errors.jump) != 0) {
        jpeg_release(s);
        return false;
    }
    jpeg_finish_compress(&s->cinfo);
    jpeg_release(s);
    return true;
}

// The JPEG part writer's work: one baseline JPEG per part, fed block by block as the rows
// arrive, written into a reused buffer and only counted.
class JpegOnly final : public PartCutter {
public:
    JpegOnly(int width, std::int64_t limit, std::int64_t total, const Options& options)
        : PartCutter(limit, total), width_(width), quality_(std::clamp(options.quality, 1, 100)),
          dpi_(std::clamp(options.dpi, 1, 65535)), buffer_(std::size_t{256} * 1024),
          stream_(std::make_unique<JpegStream>()) {
        stream_->dest.buffer = buffer_.data();
        stream_->dest.capacity = buffer_.size();
    }
    ~JpegOnly() override { jpeg_release(stream_.get()); }
    JpegOnly(const JpegOnly&) = delete;
    JpegOnly& operator=(const JpegOnly&) = delete;

private:
    void start_part(std::int64_t rows) override {
        const auto started = CpuClock::now();
        const bool ok = jpeg_begin(stream_.get(), width_, static_cast<int>(rows), quality_, dpi_);
        seconds_ += seconds_since(started);
        check(ok);
    }
    void part_rows(const RgbView& rows) override {
        const auto started = CpuClock::now();
        const bool ok = jpeg_add(stream_.get(), &rows);
        seconds_ += seconds_since(started);
        check(ok);
    }
    void end_part() override {
        const auto started = CpuClock::now();
        const bool ok = jpeg_end(stream_.get());
        seconds_ += seconds_since(started);
        check(ok);
        bytes_ = static_cast<std::int64_t>(stream_->dest.total);
    }
    void check(bool ok) const {
        if (!ok) {
            throw std::runtime_error(std::string("libjpeg: ") + stream_->errors.message);
        }
    }

    int width_;
    int quality_;
    int dpi_;
    std::vector<JOCTET> buffer_;
    std::unique_ptr<JpegStream> stream_; // fixed address: libjpeg points into it
};

// ---- tessvane-batch as a child process ------------------------------------------------------

struct BatchRun {
    double wall = 0;
    double cpu = 0;
    double peak_rss_mb = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t images = 0;
};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tail(const std::string& text, std::size_t chars) {
    return text.size() <= chars ? text : "..." + text.substr(text.size() - chars);
}

// Runs `batch` on one PDF into a fresh output folder with the image format set and every other
// option at its default, and takes its wall time, CPU time and peak RSS. Those cover the
// document-job process that tessvane-batch starts for the PDF as well: wait4 counts the
// children a process has reaped, and ru_maxrss is the largest single process among them (not
// their sum). The output is deleted afterwards. Throws when the run does not report success.
BatchRun run_batch(Launcher& launcher, const fs::path& batch, const fs::path& pdf,
                   const std::string& format, bool sequential, const fs::path& work) {
    const fs::path output = work / "output";
    const std::string out_log = path_utf8(work / "batch-stdout.txt");
    const std::string err_log = path_utf8(work / "batch-stderr.txt");
    fs::remove_all(output);

    const std::vector<std::string> args = {
        path_utf8(batch), "--options",       nlohmann::json{{"image_format", format}}.dump(),
        "--output",       path_utf8(output), path_utf8(pdf)};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TESSVANE_SEQUENTIAL=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    if (sequential) {
        env.emplace_back("TESSVANE_SEQUENTIAL=1");
    }
    const ChildOutcome child = launcher.run(args, env, out_log, err_log);
    BatchRun run;
    run.wall = child.wall;
    run.peak_rss_mb = static_cast<double>(child.peak_rss_kib) / 1024.0;
    run.cpu = child.cpu;

    const std::string out = read_text(out_log);
    const auto record = nlohmann::json::parse(out.substr(0, out.find('\n')), nullptr, false);
    const bool success = WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0 &&
                         record.is_object() && record.value("status", "") == "success";
    if (!success) {
        throw std::runtime_error("tessvane-batch did not succeed on " + path_utf8(pdf) +
                                 "\nstdout: " + tail(out, 800) +
                                 "\nstderr: " + tail(read_text(err_log), 800));
    }
    run.width = record.value("width", std::int64_t{0});
    run.height = record.value("height", std::int64_t{0});
    run.images = record.value("count", std::int64_t{0});
    // The folder also receives the batch's CSV report; only the images are counted.
    const std::string extension = format == "PNG" ? ".png" : ".jpg";
    std::int64_t files = 0;
    for (const auto& entry : fs::directory_iterator(output)) {
        files += entry.is_regular_file() && entry.path().extension() == extension ? 1 : 0;
    }
    fs::remove_all(output);
    if (files != run.images) {
        throw std::runtime_error("tessvane-batch reported " + std::to_string(run.images) +
                                 " images but left " + std::to_string(files));
    }
    return run;
}

// ---- command line, measurement and report ---------------------------------------------------

struct Settings {
    fs::path batch;
    fs::path work;
    std::vector<int> pages = {25, 100, 400};
    std::vector<PdfKind> kinds = {PdfKind::Text, PdfKind::Vector};
    std::vector<std::string> formats = {"PNG", "JPEG"};
    std::vector<bool> modes = {false}; // sequential?
    std::vector<fs::path> documents;   // given PDFs
    bool generated = true;
    int repeat = 1;
    bool tools = true; // pdftoppm + vips arrayjoin for PNG
    fs::path csv;
};

struct Document {
    std::string name;
    std::string group; // kind of a generated document, empty for a given one
    fs::path path;
};

struct Row {
    std::string document;
    std::string group;
    int pages = 0;
    std::string format;
    bool sequential = false;
    double wall = 0;
    double rss_mb = 0;
    double raster = 0;
    double encode = 0;
    double cpu = 0;
    std::int64_t pixels = 0;
    int cores = 1;       // worker threads of the engine on this machine
    double outside = -1; // pdftoppm + vips arrayjoin, PNG only; -1 when not measured

    // Medians of each round's ratio of its run against its own in-process passes.
    double round_ratio_max = 0;
    double round_ratio_sum = 0;
    double round_ratio_ideal = 0;

    double per_page() const { return wall / pages; }
    double megapixels_per_second() const { return static_cast<double>(pixels) / 1e6 / wall; }
    double ratio_max() const { return round_ratio_max; }
    double ratio_sum() const { return round_ratio_sum; }
    // Both halves spread over every core: the wall time a perfect pipeline would need, the
    // run's wall time against it.
    double ratio_ideal() const { return round_ratio_ideal; }
};

constexpr double overlap_target = 1.15;
constexpr double rss_flat_tolerance = 0.10;
constexpr double png_rss_limit_mb = 100.0;

int usage(const char* problem) {
    std::fprintf(
        stderr,
        "%s%s"
        "usage: tessvane-render-bench [options]\n"
        "  --batch PATH     tessvane-batch to measure (default: the one next to this program)\n"
        "  --work DIR       cached PDFs and scratch output (default: "
        "<temp>/tessvane-render-bench)\n"
        "  --pages LIST     page counts of the generated PDFs (default 25,100,400)\n"
        "  --kinds LIST     text,vector (default both)\n"
        "  --formats LIST   PNG,JPEG (default both)\n"
        "  --mode LIST      threaded,sequential (default threaded; sequential runs the child\n"
        "                   with TESSVANE_SEQUENTIAL=1)\n"
        "  --doc PDF        also measure this PDF (repeatable); with --doc and no --pages or\n"
        "                   --kinds only the given PDFs are measured\n"
        "  --repeat N       rounds of every measurement: medians, highest RSS (default 1)\n"
        "  --csv FILE       also write the rows as CSV\n"
        "  --tools yes|no   also time pdftoppm + vips arrayjoin for PNG (default yes)\n",
        problem != nullptr ? problem : "", problem != nullptr ? "\n" : "");
    return 2;
}

fs::path default_batch_path() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("tessvane-batch") : self.parent_path() / "tessvane-batch";
}

int positive_number(const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 1) {
        throw std::invalid_argument("not a positive number: " + text);
    }
    return value;
}

std::optional<Settings> parse_arguments(int argc, char** argv) {
    Settings s;
    s.batch = default_batch_path();
    s.work = system_temp_folder() / "tessvane-render-bench";
    bool chose_generated = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            return std::nullopt;
        }
        if (!has_value) {
            throw std::invalid_argument("missing value after " + arg);
        }
        const std::string value = argv[++i];
        if (arg == "--batch") {
            s.batch = fs::absolute(utf8_path(value));
        } else if (arg == "--work") {
            s.work = utf8_path(value);
        } else if (arg == "--pages") {
            s.pages.clear();
            for (const auto& item : split_list(value)) {
                s.pages.push_back(positive_number(item));
            }
            chose_generated = true;
        } else if (arg == "--kinds") {
            s.kinds.clear();
            for (const auto& item : split_list(value)) {
                if (item != "text" && item != "vector") {
                    throw std::invalid_argument("unknown kind " + item);
                }
                s.kinds.push_back(item == "text" ? PdfKind::Text : PdfKind::Vector);
            }
            chose_generated = true;
        } else if (arg == "--formats") {
            s.formats.clear();
            for (const auto& item : split_list(value)) {
                if (item != "PNG" && item != "JPEG") {
                    throw std::invalid_argument("unknown format " + item);
                }
                s.formats.push_back(item);
            }
        } else if (arg == "--mode") {
            s.modes.clear();
            for (const auto& item : split_list(value)) {
                if (item != "threaded" && item != "sequential") {
                    throw std::invalid_argument("unknown mode " + item);
                }
                s.modes.push_back(item == "sequential");
            }
        } else if (arg == "--doc") {
            s.documents.push_back(fs::absolute(utf8_path(value)));
        } else if (arg == "--repeat") {
            s.repeat = positive_number(value);
        } else if (arg == "--csv") {
            s.csv = utf8_path(value);
        } else if (arg == "--tools") {
            if (value != "yes" && value != "no") {
                throw std::invalid_argument("--tools takes yes or no");
            }
            s.tools = value == "yes";
        } else {
            throw std::invalid_argument("unknown argument " + arg);
        }
    }
    s.generated = s.documents.empty() || chose_generated;
    if (s.formats.empty() || s.modes.empty() ||
        (s.generated && (s.pages.empty() || s.kinds.empty()))) {
        throw std::invalid_argument("an empty list leaves nothing to measure");
    }
    return s;
}

double load_average() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void print_table(const std::vector<Row>& rows) {
    std::printf("| document | pages | format | mode | wall s | s/page | raw MP/s | peak RSS MB | "
                "raster-only s | encode-only s | wall/max | wall/sum | wall/ideal | CPU s | "
                "pdftoppm+vips s |\n");
    std::printf("|---|--:|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
    for (const Row& r : rows) {
        std::printf(
            "| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
            r.document.c_str(), r.pages, r.format.c_str(), r.sequential ? "sequential" : "threaded",
            fixed(r.wall, 2).c_str(), fixed(r.per_page(), 3).c_str(),
            fixed(r.megapixels_per_second(), 1).c_str(), fixed(r.rss_mb, 1).c_str(),
            fixed(r.raster, 2).c_str(), fixed(r.encode, 2).c_str(), fixed(r.ratio_max(), 2).c_str(),
            fixed(r.ratio_sum(), 2).c_str(), fixed(r.ratio_ideal(), 2).c_str(),
            fixed(r.cpu, 2).c_str(), r.outside < 0 ? "-" : fixed(r.outside, 2).c_str());
    }
}

const char* verdict(bool ok) {
    return ok ? "PASS" : "FAIL";
}

// Prints one line per target and returns the number of misses.
int print_targets(const std::vector<Row>& rows) {
    int misses = 0;
    const auto line = [&](bool ok, const std::string& text) {
        std::printf("%s  %s\n", verdict(ok), text.c_str());
        misses += ok ? 0 : 1;
    };
    std::printf("\nTargets\n");

    // Peak RSS flat in page count: most pages against fewest, per kind, format and mode.
    std::map<std::string, std::vector<const Row*>> groups;
    for (const Row& r : rows) {
        if (!r.group.empty()) {
            groups[r.group + " " + r.format + (r.sequential ? " sequential" : " threaded")]
                .push_back(&r);
        }
    }
    for (const auto& [name, members] : groups) {
        const auto [few, many] =
            std::minmax_element(members.begin(), members.end(),
                                [](const Row* a, const Row* b) { return a->pages < b->pages; });
        if ((*few)->pages == (*many)->pages) {
            continue;
        }
        const double change = (*many)->rss_mb / (*few)->rss_mb - 1;
        line(std::abs(change) <= rss_flat_tolerance,
             "RSS flat    " + name + ": " + std::to_string((*many)->pages) + " pages " +
                 fixed((*many)->rss_mb, 1) + " MB vs " + std::to_string((*few)->pages) + " pages " +
                 fixed((*few)->rss_mb, 1) + " MB (" + (change >= 0 ? "+" : "") +
                 fixed(100 * change, 1) + " %, limit 10 %)");
    }
    for (const Row& r : rows) {
        const std::string name =
            r.document + " " + r.format + (r.sequential ? " sequential" : " threaded");
        if (r.format == "PNG") {
            line(r.rss_mb < png_rss_limit_mb,
                 "RSS < 100   " + name + ": " + fixed(r.rss_mb, 1) + " MB");
        }
        if (!r.sequential) {
            line(r.ratio_ideal() <= overlap_target,
                 "all cores   " + name + ": wall/ideal on " + std::to_string(r.cores) +
                     " cores at their measured speeds = " + fixed(r.ratio_ideal(), 2) +
                     " (target <= 1.15)");
        }
        line(r.ratio_sum() <= overlap_target,
             "no worse    " + name + ": wall/(raster + encode) = " + fixed(r.ratio_sum(), 2) +
                 " (limit <= 1.15)");
    }
    return misses;
}

void write_csv(const fs::path& path, const std::vector<Row>& rows) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "document,pages,format,mode,wall_s,s_per_page,raw_mp_per_s,peak_rss_mb,raster_only_s,"
           "encode_only_s,wall_over_max,wall_over_sum,wall_over_ideal,cpu_s,outside_tools_s\n";
    for (const Row& r : rows) {
        out << r.document << ',' << r.pages << ',' << r.format << ','
            << (r.sequential ? "sequential" : "threaded") << ',' << fixed(r.wall, 4) << ','
            << fixed(r.per_page(), 5) << ',' << fixed(r.megapixels_per_second(), 3) << ','
            << fixed(r.rss_mb, 2) << ',' << fixed(r.raster, 4) << ',' << fixed(r.encode, 4) << ','
            << fixed(r.ratio_max(), 4) << ',' << fixed(r.ratio_sum(), 4) << ','
            << fixed(r.ratio_ideal(), 4) << ',' << fixed(r.cpu, 3) << ','
            << (r.outside < 0 ? "" : fixed(r.outside, 4)) << '\n';
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path_utf8(path));
    }
}

// The cores the passes are measured on: the first `count` the process may run on. The cores of a
// shared machine need not be equally fast (one may share its physical core with another guest),
// and tessvane-batch uses all of them, so each pass is measured on every one.
std::vector<int> pass_cores(int count) {
    std::vector<int> cores;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int c = 0; c < CPU_SETSIZE && static_cast<int>(cores.size()) < count; ++c) {
            if (CPU_ISSET(c, &allowed)) {
                cores.push_back(c);
            }
        }
    }
    return cores;
}

// Runs `work` on the calling thread pinned to `core` (no pinning for -1), then restores the
// thread's cores: the tessvane-batch runs started afterwards inherit them.
template <typename Work> void on_core(int core, Work&& work) {
    cpu_set_t before;
    CPU_ZERO(&before);
    const bool pinned = core >= 0 && sched_getaffinity(0, sizeof before, &before) == 0;
    if (pinned) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    try {
        work();
    } catch (...) {
        if (pinned) {
            sched_setaffinity(0, sizeof before, &before);
        }
        throw;
    }
    if (pinned) {
        sched_setaffinity(0, sizeof before, &before);
    }
}

// The in-process passes and the tessvane-batch runs of one document, `repeat` rounds of each.
// A round makes the in-process passes and then every tessvane-batch run, so that each run is
// set against passes made minutes apart at most: the speed of a shared machine drifts over
// minutes. The rows get the medians (and the highest RSS); their ratios are the medians of the
// rounds' own ratios.
void measure_document(const Settings& s, Launcher& launcher, const Document& doc,
                      std::vector<Row>& rows, std::vector<int>& strip_heights) {
    const Options defaults;
    std::vector<double> raster_times;
    std::map<std::string, std::vector<double>> encode_times;
    int pages = 0;
    int width = 0;
    std::int64_t height = 0;

    struct Runs {
        std::vector<double> walls;
        std::vector<double> cpus;
        double rss = 0;
        std::vector<double> ratio_max, ratio_sum, ratio_ideal;
    };
    std::map<std::pair<std::string, bool>, Runs> runs;
    const int threads = machine_worker_threads();
    std::vector<int> cores = pass_cores(threads);
    if (static_cast<int>(cores.size()) < threads) {
        cores.assign(1, -1); // unknown: one pass wherever it runs
    }

    for (int k = 0; k < s.repeat; ++k) {
        // Per core: raster-only seconds, and encode-only seconds per format.
        std::vector<double> core_raster;
        std::vector<std::map<std::string, double>> core_encode;
        for (int core : cores) {
            std::fprintf(stderr, "%s: raster-only and encode-only passes, round %d of %d%s ...\n",
                         doc.name.c_str(), k + 1, s.repeat,
                         core >= 0 ? (", core " + std::to_string(core)).c_str() : "");
            on_core(core, [&] {
                LongImage raster(doc.path, defaults);
                raster.run({});
                core_raster.push_back(raster.raster_seconds());
                strip_heights.push_back(raster.strip_height());
                pages = raster.pages();
                width = raster.canvas_width();
                height = raster.total_height();

                std::map<std::string, std::unique_ptr<PartCutter>> encoders;
                std::vector<RowConsumer*> consumers;
                for (const auto& format : s.formats) {
                    Options o = defaults;
                    o.image_format = format;
                    const std::int64_t limit = part_limit(o, width);
                    if (format == "PNG") {
                        encoders[format] = std::make_unique<DeflateOnly>(width, limit, height);
                    } else {
                        encoders[format] = std::make_unique<JpegOnly>(width, limit, height, o);
                    }
                    consumers.push_back(encoders[format].get());
                }
                LongImage encode_pass(doc.path, defaults);
                encode_pass.run(consumers);
                std::fprintf(stderr, "  raster-only %.2f s", raster.raster_seconds());
                core_encode.emplace_back();
                for (const auto& [format, encoder] : encoders) {
                    core_encode.back()[format] = encoder->seconds();
                    std::fprintf(stderr, ", %s %.1f MB in %.2f s", format.c_str(),
                                 static_cast<double>(encoder->bytes()) / 1e6, encoder->seconds());
                }
                std::fprintf(stderr, "\n");
            });
        }
        // The row's passes: the mean over the cores.
        double raster_mean = 0;
        for (double r : core_raster) {
            raster_mean += r / static_cast<double>(core_raster.size());
        }
        raster_times.push_back(raster_mean);
        std::map<std::string, double> encode_mean;
        for (const auto& per_core : core_encode) {
            for (const auto& [format, seconds] : per_core) {
                encode_mean[format] += seconds / static_cast<double>(core_encode.size());
            }
        }
        for (const auto& [format, seconds] : encode_mean) {
            encode_times[format].push_back(seconds);
        }

        for (const auto& format : s.formats) {
            for (bool sequential : s.modes) {
                std::fprintf(stderr, "%s: tessvane-batch %s %s, run %d of %d ...\n",
                             doc.name.c_str(), format.c_str(),
                             sequential ? "sequential" : "threaded", k + 1, s.repeat);
                const BatchRun b =
                    run_batch(launcher, s.batch, doc.path, format, sequential, s.work);
                if (b.width != width || b.height != height) {
                    throw std::runtime_error(
                        "tessvane-batch made a " + std::to_string(b.width) + " x " +
                        std::to_string(b.height) + " image, the benchmark planned " +
                        std::to_string(width) + " x " + std::to_string(height));
                }
                const double r = raster_times.back();
                const double e = encode_times[format].back();
                // The work's time on all cores together: each core does its share at its own
                // speed (with equal cores, (r + e) / cores). Sequential: the mean core.
                double capacity = 0;
                for (std::size_t c = 0; c < core_raster.size(); ++c) {
                    capacity += 1 / (core_raster[c] + core_encode[c][format]);
                }
                const double ideal = sequential || cores.size() < 2
                                         ? (r + e) / (sequential ? 1 : threads)
                                         : 1 / capacity;
                std::fprintf(stderr, "  %.2f s, %.2f s CPU, %.1f MB, wall/ideal %.2f\n", b.wall,
                             b.cpu, b.peak_rss_mb, b.wall / ideal);
                Runs& run = runs[{format, sequential}];
                run.walls.push_back(b.wall);
                run.cpus.push_back(b.cpu);
                run.rss = std::max(run.rss, b.peak_rss_mb);
                run.ratio_max.push_back(b.wall / std::max(r, e));
                run.ratio_sum.push_back(b.wall / (r + e));
                run.ratio_ideal.push_back(b.wall / ideal);
            }
        }
    }

    std::vector<double> outside_times;
    const bool png = std::find(s.formats.begin(), s.formats.end(), "PNG") != s.formats.end();
    if (s.tools && png && bench_support::outside_tools_missing().empty()) {
        for (int k = 0; k < s.repeat; ++k) {
            std::fprintf(stderr, "%s: pdftoppm + vips arrayjoin, round %d of %d ...\n",
                         doc.name.c_str(), k + 1, s.repeat);
            const auto tools =
                bench_support::run_outside_tools(doc.path, defaults.width, s.work / "tools");
            std::fprintf(stderr, "  pdftoppm %.2f s, vips %.2f s\n", tools.pdftoppm, tools.vips);
            outside_times.push_back(tools.total());
        }
    }

    for (const auto& format : s.formats) {
        for (bool sequential : s.modes) {
            const Runs& run = runs[{format, sequential}];
            Row row;
            row.document = doc.name;
            row.group = doc.group;
            row.pages = pages;
            row.format = format;
            row.sequential = sequential;
            row.wall = median(run.walls);
            row.cpu = median(run.cpus);
            row.rss_mb = run.rss;
            row.raster = median(raster_times);
            row.encode = median(encode_times[format]);
            row.pixels = std::int64_t{width} * height;
            row.cores = threads;
            row.round_ratio_max = median(run.ratio_max);
            row.round_ratio_sum = median(run.ratio_sum);
            row.round_ratio_ideal = median(run.ratio_ideal);
            if (format == "PNG" && !outside_times.empty()) {
                row.outside = median(outside_times);
            }
            rows.push_back(row);
        }
    }
}

int run(const Settings& s, Launcher& launcher) {
    if (access(s.batch.c_str(), X_OK) != 0) {
        throw std::runtime_error("tessvane-batch not found at " + path_utf8(s.batch) +
                                 " (use --batch PATH)");
    }
    fs::create_directories(s.work / "docs");
    const double load_before = load_average();

    std::vector<Document> documents;
    if (s.generated) {
        for (PdfKind kind : s.kinds) {
            for (int pages : s.pages) {
                documents.push_back({std::string(pdf_kind_name(kind)) + "-" + std::to_string(pages),
                                     pdf_kind_name(kind),
                                     bench_support::generated_pdf(s.work / "docs", kind, pages)});
            }
        }
    }
    for (const auto& path : s.documents) {
        documents.push_back({path_utf8(path.stem()), "", path});
    }

    const Options defaults;
    std::vector<Row> rows;
    std::vector<int> strip_heights;
    for (const Document& doc : documents) {
        measure_document(s, launcher, doc, rows, strip_heights);
    }

    std::sort(strip_heights.begin(), strip_heights.end());
    strip_heights.erase(std::unique(strip_heights.begin(), strip_heights.end()),
                        strip_heights.end());
    std::string strips;
    for (int h : strip_heights) {
        strips += (strips.empty() ? "" : "/") + std::to_string(h);
    }
    std::printf("tessvane-render-bench: %s, %u hardware threads, width %d, padding %d, gap %d, "
                "memory_mb %d\n",
                path_utf8(s.batch).c_str(), std::thread::hardware_concurrency(), defaults.width,
                defaults.padding, defaults.gap, defaults.memory_mb);
    std::printf("load average (1 min): %.2f before, %.2f after; other work on the machine "
                "distorts the ratios\n",
                load_before, load_average());
    std::printf("raster-only: MuPDF open + page bounds + per page display list and strips of %s "
                "rows (+2 rows overlap each side) into one reused RGB buffer, no encoding\n",
                strips.c_str());
    std::printf("encode-only: PNG = deflate level %d over filter-0 scanlines fed %d rows at a "
                "time, new stream per part; JPEG = libjpeg-turbo quality %d 4:4:4 "
                "fed block by block, one stream per part\n",
                limits::png_compression_level, static_cast<int>(limits::png_rows_per_feed),
                defaults.quality);
    if (s.tools && bench_support::outside_tools_missing() != "") {
        std::printf("pdftoppm+vips: %s\n", bench_support::outside_tools_missing().c_str());
    } else if (s.tools) {
        std::printf("pdftoppm+vips: pdftoppm -png -scale-to-x %d of every page, then vips "
                    "arrayjoin --across 1 into one PNG (no margins)\n",
                    defaults.width);
    }
    std::printf("raster-only, encode-only: measured on each of the %d cores the engine uses, "
                "pinned in turn; the columns show the mean\n",
                machine_worker_threads());
    std::printf("ideal: the passes' work shared by those cores, each at its own measured speed, "
                "1 / sum(1 / (raster + encode on core k)); with equal cores (raster-only + "
                "encode-only) / %d; the mean core when sequential\n\n",
                machine_worker_threads());
    print_table(rows);
    const int misses = print_targets(rows);
    std::printf("\n%d target%s missed\n", misses, misses == 1 ? "" : "s");
    if (!s.csv.empty()) {
        write_csv(s.csv, rows);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::optional<Settings> settings;
    try {
        settings = parse_arguments(argc, argv);
    } catch (const std::exception& e) {
        return usage(e.what());
    }
    if (!settings) {
        return usage(nullptr);
    }
    try {
        Launcher launcher;
        ensure_qt_application();
        // The application object adopts the user's locale; numbers are printed the C way.
        std::setlocale(LC_NUMERIC, "C");
        return run(*settings, launcher);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-render-bench: %s\n", e.what());
        return 1;
    }
}
