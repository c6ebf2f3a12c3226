#pragma once
// Deflate streams with zlib's own window, memory level and strategy: raw pieces of one zlib
// stream that several compressors produce side by side (RawDeflater, DeflatedRows), and the
// single zlib stream of a PNG compressed on one thread (ZlibDeflater). zlib itself stays in
// raw_deflate.cpp; the headers that include this one do not see it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessvane {

// How a call ends the input it is given: not at all, more follows (zlib's Z_NO_FLUSH); with a
// sync flush, so that the output so far ends on a byte boundary and the stream goes on
// (Z_SYNC_FLUSH); or by ending the stream (Z_FINISH).
enum class Flush { none, sync, finish };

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

// One raw deflate stream (no zlib header, no checksum), reset for every piece.
class RawDeflater {
public:
    explicit RawDeflater(int level);
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // Starts a piece, with the `size` bytes before it (at most 32 KiB) as preset dictionary.
    void reset(const std::uint8_t* dictionary = nullptr, std::size_t size = 0);
    // Compresses `size` bytes and ends the piece with `flush` (sync, or finish for the stream's
    // last), writing into `out` from `produced` on and growing it when needed. Returns the end of
    // what was written. Throws Error when zlib fails.
    std::size_t run(const std::uint8_t* data, std::size_t size, Flush flush,
                    std::vector<std::uint8_t>& out, std::size_t produced);

private:
    struct Stream; // zlib's state, at a fixed address: zlib keeps a pointer back to it
    std::unique_ptr<Stream> stream_;
};

// One deflate stream in zlib format (header, then the Adler-32 at the end).
class ZlibDeflater {
public:
    explicit ZlibDeflater(int level);
    // Calls end().
    ~ZlibDeflater();
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    // Frees zlib's state early; nothing may be run after. Never throws.
    void end() noexcept;
    // Largest output of a complete stream of `input` bytes; a good first size for `out`.
    std::size_t bound(std::size_t input);
    // Feeds `size` bytes (Flush::none) or ends the stream (Flush::finish), collecting every byte
    // deflate returns into `out` (from its start, grown when needed). Returns the number of bytes
    // produced. Throws Error when zlib fails.
    std::size_t run(const std::uint8_t* data, std::size_t size, Flush flush,
                    std::vector<std::uint8_t>& out);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

// Compresses `rows` scanlines, `size` bytes in all, into `out` as a piece of its own.
void deflate_rows(RawDeflater& deflater, const std::uint8_t* scanlines, std::size_t size, int rows,
                  DeflatedRows& out);

} // namespace tessvane
