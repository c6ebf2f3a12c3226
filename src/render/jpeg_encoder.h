#pragma once
// Baseline JPEG encoding of an RGB image into a file.

#include "render/rgb_image.h"

#include <filesystem>
#include <memory>

namespace tessvane {

// Writes `image` to `path` (created or truncated) as a baseline JPEG: quality `quality`, no
// chroma subsampling (4:4:4), standard Huffman tables, JFIF density `dpi` x `dpi` dots per inch.
// Sides above 65500 pixels are refused by the library. Throws Error with the library's message,
// or SystemError when the file cannot be written; a failed file is left incomplete.
void encode_jpeg(const RgbView& image, const std::filesystem::path& path, int quality, int dpi);

// The same encoding fed top to bottom in blocks of rows, so that a part is compressed while it
// is being rendered and never held whole. Errors as for encode_jpeg. Usable from any single
// thread at a time.
class JpegWriter {
public:
    JpegWriter(const std::filesystem::path& path, int width, int height, int quality, int dpi);
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // Appends rows of `width` columns.
    void write(const RgbView& block);
    // Completes and closes the file (libjpeg checks the row count).
    void finish();
    // Abandons the file as far as it was written. Never throws.
    void close() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessvane
