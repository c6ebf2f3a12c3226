#pragma once
// Streaming PNG encoder: 8-bit RGB, no interlace, rows fed in blocks from top to bottom.

#include "render/raw_deflate.h"
#include "render/rgb_image.h"
#include "render/worker_pool.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace tessvane {

// Writes one PNG file of a declared size while its rows arrive. The file gets the signature,
// IHDR, pHYs (density from `dpi`), IDAT chunks and IEND, and nothing else.
//
// Without a pool, one deflate stream runs on the calling thread, fed 64 scanlines at a time.
// With a pool, the scanlines are compressed in blocks on the pool's threads (BlockDeflate): the
// same image in one ordinary zlib stream of about the same size, each block's output an IDAT
// chunk. Either way memory holds a few blocks, never the image.
//
// Calling order: constructor, any number of `write`, then `finish` (complete file) or `close`
// (file left incomplete). The destructor calls `close`. The writer keeps no global state and
// may be moved to, and used from, another thread (one thread at a time).
class PngWriter {
public:
    // Creates or truncates `path` and writes signature, IHDR and pHYs. Throws SystemError.
    PngWriter(const std::filesystem::path& path, int width, int height, int dpi,
              WorkerPool* pool = nullptr);
    ~PngWriter();
    PngWriter(PngWriter&&) noexcept;
    PngWriter& operator=(PngWriter&&) noexcept;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Writes one chunk: length, the four-letter `kind`, `data` and the CRC of kind and data.
    void chunk(std::string_view kind, std::span<const std::uint8_t> data);
    // Compresses the rows of `block`, which must be `width` pixels wide.
    void write(const RgbView& block);
    // The same for rows whose scanlines were compressed elsewhere at the writer's level: with a
    // pool the compressed piece joins the stream as it is, without one the pixels are used.
    void write_deflated(const RgbView& block, const DeflatedRows& scanlines);
    // Checks the row count ("PNG 写入行数校验失败。"), ends the stream, writes IEND and closes
    // the file. The file is closed also when this fails.
    void finish();
    // Closes the file if it is still open, keeping what was written so far. Never throws.
    void close() noexcept;

    int width() const;
    int height() const;
    // Rows received so far.
    int rows() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tessvane
