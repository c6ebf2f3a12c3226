#pragma once
// Raw deflate (no zlib header, no checksum) with zlib's own window, memory level and strategy:
// the pieces of one zlib stream that several compressors produce side by side.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessvane {

// PNG scanlines (filter byte, then pixels) compressed on their own: nothing in them refers to a
// byte before their first, and they end with a sync flush, so they can be spliced into a zlib
// stream wherever these scanlines belong.
struct DeflatedRows {
    std::vector<std::uint8_t> bytes; // the first `size` are the piece; the rest is room kept
    std::size_t size = 0;
    std::uint64_t input_bytes = 0; // scanline bytes compressed
    std::uint32_t adler = 1;       // their Adler-32
    int rows = 0;
};

// One raw deflate stream, reset for every piece. Lives at a fixed address: zlib keeps a pointer
// back to it.
class RawDeflater {
public:
    explicit RawDeflater(int level);
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // Starts a piece, with the `size` bytes before it (at most 32 KiB) as preset dictionary.
    void reset(const std::uint8_t* dictionary = nullptr, std::size_t size = 0);
    // Compresses `size` bytes and ends the piece with `flush` (Z_SYNC_FLUSH, or Z_FINISH for the
    // stream's last), writing into `out` from `produced` on and growing it when needed. Returns
    // the end of what was written.
    std::size_t run(const std::uint8_t* data, std::size_t size, int flush,
                    std::vector<std::uint8_t>& out, std::size_t produced);

private:
    z_stream stream_{};
};

// Runs `stream` over `size` bytes with `flush` (Z_NO_FLUSH, Z_SYNC_FLUSH or Z_FINISH), writing
// into `out` from `produced` on and growing it when needed; returns the end of what was written.
// Throws Error when zlib fails.
std::size_t deflate_into(z_stream& stream, const std::uint8_t* data, std::size_t size, int flush,
                         std::vector<std::uint8_t>& out, std::size_t produced);

// Compresses `rows` scanlines, `size` bytes in all, into `out` as a piece of its own.
void deflate_rows(RawDeflater& deflater, const std::uint8_t* scanlines, std::size_t size, int rows,
                  DeflatedRows& out);

} // namespace tessvane
