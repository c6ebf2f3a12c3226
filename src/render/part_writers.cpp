/*
 * Gives three image encoders one PartWriter interface, so a caller feeds rows the same way
 * whatever the format. make_part_writer picks the adapter from the options; write then takes bands
 * from top to bottom, and either finish completes the part or close ends it early. PNG and JPEG
 * calls go straight on to the wrapped writer, whereas WebP bands collect on a canvas until finish.
 */
#include "render/part_writers.h"

#include "model/image_format.h"
#include "render/jpeg_encoder.h"
#include "render/png_writer.h"
#include "render/webp_encoder.h"

#include <stdexcept>

namespace tessvane {

namespace {

class PngPart final : public PartWriter {
public:
    PngPart(const std::filesystem::path& path, int width, int height, int dpi, WorkerPool* pool)
        : writer_(path, width, height, dpi, pool) {}
    void write(const RgbView& rows) override { writer_.write(rows); }
    void write_deflated(const RgbView& rows, const DeflatedRows& scanlines) override {
        writer_.write_deflated(rows, scanlines);
    }
    void finish() override { writer_.finish(); }
    void close() noexcept override { writer_.close(); }

private:
    PngWriter writer_;
};

class JpegPart final : public PartWriter {
public:
    JpegPart(const std::filesystem::path& path, int width, int height, int quality, int dpi)
        : writer_(path, width, height, quality, dpi) {}
    void write(const RgbView& rows) override { writer_.write(rows); }
    void finish() override { writer_.finish(); }
    void close() noexcept override { writer_.close(); }

private:
    JpegWriter writer_;
};

// WebP needs the whole picture: the part is assembled on a canvas and encoded at the end.
class WebpPart final : public PartWriter {
public:
    WebpPart(const Options& options, std::filesystem::path path, int width, int height)
        : quality_(options.quality), path_(std::move(path)),
          canvas_(width, height, parse_colour(options.background)) {}
    // row_ is where the next band begins: bands of 64 and 36 rows land at rows 0 and 64 and leave
    // row_ at 100. Bands must therefore arrive in order.
    void write(const RgbView& rows) override {
        canvas_.paste(rows, 0, row_);
        row_ += rows.height;
    }
    // The path is first used here, so a part closed before finish writes no WebP file.
    void finish() override {
        encode_webp(canvas_.view(), path_, quality_);
        canvas_.release();
    }
    void close() noexcept override { canvas_.release(); }

private:
    int quality_;
    std::filesystem::path path_;
    RgbImage canvas_;
    int row_ = 0;
};

} // namespace

std::unique_ptr<PartWriter> make_part_writer(const Options& options,
                                             const std::filesystem::path& path, int width,
                                             int height, WorkerPool* pool) {
    switch (image_format_of(options).format) {
    case ImageFormat::png:
        return std::make_unique<PngPart>(path, width, height, options.dpi, pool);
    case ImageFormat::jpeg:
        return std::make_unique<JpegPart>(path, width, height, options.quality, options.dpi);
    case ImageFormat::webp:
        return std::make_unique<WebpPart>(options, path, width, height);
    }
    // The switch has no default, so a format value without a case ends here instead of yielding a
    // null writer.
    throw std::logic_error("image format without a writer");
}

} // namespace tessvane
