#pragma once
// Receives the long image top to bottom in blocks of the full canvas width and cuts it into
// numbered parts of at most `limit` rows, each encoded to "part_NNNNNN.tmp" in the staging
// directory. Every completed part is recorded in the job database's `outputs` table, committed
// at once, so the table never names an incomplete file.
//
// JPEG and WebP parts are encoded on a second thread (see EncodePipeline); PNG parts are
// compressed on the shared worker pool, fed from the caller's thread. `threaded` false does
// all of it on the caller's thread, PNG with one deflate stream. Call flush() after the last row to
// wait for it; close() always, at the end, to abandon whatever is still open.

#include "model/job_context.h"
#include "render/encode_pipeline.h"
#include "render/rgb_image.h"
#include "render/worker_pool.h"

#include <cstdint>
#include <filesystem>
#include <map>

namespace tessvane {

class Database;

class ImageSink {
public:
    // Computes the part limit, logs a split, creates the `outputs` table. Fails when the width
    // is too large for the image format. `context` and `database` must outlive the sink.
    ImageSink(JobContext& context, Database& database, int width, std::int64_t height,
              const std::filesystem::path& stage, bool threaded = threaded_rendering());
    ~ImageSink();
    ImageSink(const ImageSink&) = delete;
    ImageSink& operator=(const ImageSink&) = delete;

    // Appends a block of `width` columns. Its compressed scanlines, when given, are used if the
    // block goes into one part whole.
    void write(const RgbView& image, const DeflatedRows* scanlines = nullptr);
    // Appends rows of the background colour.
    void blank(std::int64_t rows);
    // Waits until every finished part is encoded and recorded.
    void flush();
    // Abandons an open part without completing it. Never throws.
    void close() noexcept;

    std::int64_t written() const { return written_; }
    std::int64_t part_row() const { return part_row_; }
    std::int64_t part_height() const { return part_height_; }
    std::int64_t total_parts() const { return total_parts_; }
    std::int64_t limit() const { return limit_; }
    // Parts recorded in `outputs` so far.
    int recorded_parts() const { return recorded_; }

    // File name of part `n` in the staging directory: "part_000001.tmp".
    static std::string part_file_name(int n);

private:
    void start();
    void finish_part();
    void record_finished();

    JobContext& context_;
    Database& database_;
    int width_;
    std::int64_t height_;
    std::filesystem::path stage_;
    Rgb background_;
    std::int64_t written_ = 0;
    int part_ = 0;
    std::int64_t part_row_ = 0;
    std::int64_t part_height_ = 0;
    std::filesystem::path path_;
    bool open_ = false;
    std::int64_t limit_ = 0;
    std::int64_t total_parts_ = 0;
    int recorded_ = 0;
    std::map<int, std::pair<std::filesystem::path, std::int64_t>> pending_;
    RgbImage blank_block_;
    WorkerPool* pool_;
    EncodePipeline pipeline_;
};

// Rows per part for a format, canvas width and options (the smallest of max_height, the
// format's side limit and the memory limit). Fails when the width is too large for the format.
std::int64_t part_limit(const Options& options, int width);

} // namespace tessvane
