#include "render/part_writers.h"

#include "render/jpeg_encoder.h"
#include "render/png_writer.h"
#include "render/webp_encoder.h"

namespace tessvane {

namespace {

class PngPart final : public PartWriter {
public:
    PngPart(const std::filesystem::path& path, int width, int height, int dpi)
        : writer_(path, width, height, dpi) {}
    void write(const RgbView& rows) override { writer_.write(rows); }
    void finish() override { writer_.finish(); }
    void close() noexcept override { writer_.close(); }

private:
    PngWriter writer_;
};

class CanvasPart final : public PartWriter {
public:
    CanvasPart(const Options& options, std::filesystem::path path, int width, int height)
        : jpeg_(options.image_format == "JPEG"), quality_(options.quality), dpi_(options.dpi),
          path_(std::move(path)), canvas_(width, height, parse_colour(options.background)) {}
    void write(const RgbView& rows) override {
        canvas_.paste(rows, 0, row_);
        row_ += rows.height;
    }
    void finish() override {
        if (jpeg_) {
            encode_jpeg(canvas_.view(), path_, quality_, dpi_);
        } else {
            encode_webp(canvas_.view(), path_, quality_);
        }
        canvas_.release();
    }
    void close() noexcept override { canvas_.release(); }

private:
    bool jpeg_;
    int quality_;
    int dpi_;
    std::filesystem::path path_;
    RgbImage canvas_;
    int row_ = 0;
};

} // namespace

std::unique_ptr<PartWriter> make_part_writer(const Options& options,
                                             const std::filesystem::path& path, int width,
                                             int height) {
    if (options.image_format == "PNG") {
        return std::make_unique<PngPart>(path, width, height, options.dpi);
    }
    return std::make_unique<CanvasPart>(options, path, width, height);
}

} // namespace tessvane
