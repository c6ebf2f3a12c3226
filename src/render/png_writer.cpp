/*
 * Turns bands of RGB rows into a PNG file without holding the image. The constructor opens the
 * file and writes the leading chunks; write then puts a filter byte before each row and passes the
 * scanlines to the single deflater or to the block compressor on the pool. Both paths end in
 * put_chunk, which frames the compressed bytes in the shared pending buffer, and that buffer goes
 * to the file in batches of about 1 MiB. After finish or close the writer accepts no more rows.
 */
#include "render/png_writer.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/limits.h"
#include "render/block_deflate.h"
#include "render/output_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessvane {

namespace {

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 0x50, 0x4E, 0x47,
                                                       0x0D, 0x0A, 0x1A, 0x0A};
// Buffered output is handed to the file once it reaches this size.
constexpr std::size_t file_batch_bytes = std::size_t{1} << 20;

// Stores the most significant byte first, as PNG requires, whatever the byte order of the machine:
// 300 (0x12C) becomes 0, 0, 1, 44.
void put_u32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

} // namespace

struct PngWriter::State {
    State(const std::filesystem::path& path, int w, int h)
        : file(path), width(w), height(h), compressor(limits::png_compression_level) {}

    OutputFile file;
    int width;
    int height;
    std::int64_t rows = 0;
    bool open = true;
    ZlibDeflater compressor;              // the single stream, when there is no pool
    std::unique_ptr<BlockDeflate> blocks; // the stream in blocks on a pool
    std::size_t row_bytes = 0;            // filter byte plus pixel bytes
    std::vector<std::uint8_t> scanlines;  // one feed; the filter bytes stay 0
    std::vector<std::uint8_t> compressed; // deflate output of one feed
    std::vector<std::uint8_t> pending;    // chunk bytes not yet handed to the file

    // Appends one framed chunk to pending: 4 bytes of length, 4 of kind, the data and 4 of CRC, so
    // 100 data bytes take 112. The length counts the data alone, while the CRC covers kind and
    // data. Exactly four bytes are read from kind, so it needs no terminating zero. The size must
    // fit in 32 bits.
    void put_chunk(const char* kind, const std::uint8_t* data, std::size_t size) {
        std::uint8_t head[8];
        put_u32(head, static_cast<std::uint32_t>(size));
        std::memcpy(head + 4, kind, 4);
        uLong crc = crc32_z(0, head + 4, 4);
        if (size > 0) {
            crc = crc32_z(crc, data, size); // crc32_z gives 0 for a null buffer
        }
        std::uint8_t tail[4];
        put_u32(tail, static_cast<std::uint32_t>(crc));
        pending.insert(pending.end(), head, head + 8);
        if (size > 0) {
            pending.insert(pending.end(), data, data + size);
        }
        pending.insert(pending.end(), tail, tail + 4);
    }

    void flush_pending() {
        if (!pending.empty()) {
            file.write(pending.data(), pending.size());
            pending.clear();
        }
    }

    void put_idat(const std::uint8_t* data, std::size_t size) {
        put_chunk("IDAT", data, size);
        if (pending.size() >= file_batch_bytes) {
            flush_pending();
        }
    }

    void end_compression() noexcept {
        if (blocks) {
            blocks->abandon();
            blocks.reset();
        }
        compressor.end();
    }

    // Swapping with an empty temporary gives the memory back at once; clear would keep the
    // capacity.
    void release_buffers() noexcept {
        std::vector<std::uint8_t>().swap(scanlines);
        std::vector<std::uint8_t>().swap(compressed);
        std::vector<std::uint8_t>().swap(pending);
    }
};

PngWriter::PngWriter(const std::filesystem::path& path, int width, int height, int dpi,
                     WorkerPool* pool) {
    // Checked before State is built, since State opens the file: a bad size creates nothing on
    // disk.
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("PngWriter: width and height must be positive");
    }
    state_ = std::make_unique<State>(path, width, height);
    State& s = *state_;
    // Three bytes per pixel and one filter byte: a width of 100 gives 301. The cast comes first so
    // that the product is computed in size_t and not in int.
    s.row_bytes = static_cast<std::size_t>(width) * 3 + 1;
    if (pool != nullptr) {
        s.compressor.end();
        // The callback holds a plain pointer to the State. It stays valid when the PngWriter is
        // moved, because only the unique_ptr changes hands and the State keeps its heap address.
        s.blocks = std::make_unique<BlockDeflate>(
            *pool, limits::png_compression_level,
            [state = &s](const std::uint8_t* data, std::size_t size) {
                state->put_idat(data, size);
            });
        s.pending.reserve(file_batch_bytes + BlockDeflate::default_block_bytes);
    } else {
        const auto feed_rows = static_cast<std::size_t>(limits::png_rows_per_feed);
        s.scanlines.assign(s.row_bytes * feed_rows, 0);
        s.compressed.resize(s.compressor.bound(s.scanlines.size()));
        // Before a feed's chunk is added, pending holds less than one batch, so this room takes
        // the chunk and its framing without growing the buffer.
        s.pending.reserve(file_batch_bytes + s.compressed.size() + 64);
    }

    s.pending.insert(s.pending.end(), png_signature.begin(), png_signature.end());
    std::uint8_t header[13];
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bit depth
    header[9] = 2;  // colour type: truecolour
    header[10] = 0; // compression method
    header[11] = 0; // filter method
    header[12] = 0; // interlace: none
    s.put_chunk("IHDR", header, sizeof header);

    // Dots per inch become dots per metre: 300 / 0.0254 rounds to 11811. A negative dpi counts as
    // 0, and the upper limit keeps the conversion to 32 bits defined for very large values.
    const double per_metre = std::round(std::max(dpi, 0) / 0.0254);
    const auto density = static_cast<std::uint32_t>(std::min(per_metre, 4294967295.0));
    std::uint8_t physical[9];
    put_u32(physical, density);
    put_u32(physical + 4, density);
    physical[8] = 1; // unit: metre
    s.put_chunk("pHYs", physical, sizeof physical);
    s.flush_pending();
}

PngWriter::~PngWriter() {
    close();
}

PngWriter::PngWriter(PngWriter&&) noexcept = default;

// The old file is closed first so that its pending bytes are still written; replacing state_ alone
// would drop them.
PngWriter& PngWriter::operator=(PngWriter&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

void PngWriter::chunk(std::string_view kind, std::span<const std::uint8_t> data) {
    if (kind.size() != 4) {
        throw std::invalid_argument("PngWriter: a chunk type has four letters");
    }
    if (data.size() > 0x7FFFFFFFu) {
        throw std::invalid_argument("PngWriter: chunk too large");
    }
    if (!state_ || !state_->open) {
        throw std::logic_error("PngWriter: file already closed");
    }
    state_->put_chunk(kind.data(), data.data(), data.size());
    if (state_->pending.size() >= file_batch_bytes) {
        state_->flush_pending();
    }
}

void PngWriter::write(const RgbView& block) {
    if (!state_ || !state_->open) {
        throw std::logic_error("PngWriter: file already closed");
    }
    State& s = *state_;
    if (block.width != s.width || block.height < 0) {
        throw std::invalid_argument("PngWriter: block width differs from the image width");
    }
    const std::size_t pixel_bytes = s.row_bytes - 1;
    if (s.blocks) {
        // Filter type 0 means unfiltered, so the pixel bytes can follow as they are.
        const std::uint8_t filter = 0;
        for (int r = 0; r < block.height; ++r) {
            s.blocks->write(&filter, 1);
            s.blocks->write(block.row(r), pixel_bytes);
        }
        s.rows += block.height;
        return;
    }
    const int feed_rows = static_cast<int>(limits::png_rows_per_feed);
    // With 64 rows per feed, a band of 150 rows goes through as 64, 64 and 22.
    for (int first = 0; first < block.height; first += feed_rows) {
        const int count = std::min(feed_rows, block.height - first);
        std::uint8_t* line = s.scanlines.data();
        for (int r = 0; r < count; ++r, line += s.row_bytes) {
            std::memcpy(line + 1, block.row(first + r), pixel_bytes);
        }
        const std::size_t produced =
            s.compressor.run(s.scanlines.data(), s.row_bytes * static_cast<std::size_t>(count),
                             Flush::none, s.compressed);
        // With Flush::none the deflater may keep its input and return nothing yet; skipping that
        // case avoids empty IDAT chunks.
        if (produced > 0) {
            s.put_idat(s.compressed.data(), produced);
        }
    }
    s.rows += block.height;
}

void PngWriter::write_deflated(const RgbView& block, const DeflatedRows& scanlines) {
    // The compressed piece is used only if it covers exactly this band: for a width of 100 and 10
    // rows, input_bytes must be 3010. Otherwise, or without a pool, the pixels are compressed by
    // write, which makes its own checks. A view without pixels has nothing to fall back on, so it
    // throws.
    if (!state_ || !state_->blocks || block.width != state_->width || block.height <= 0 ||
        scanlines.rows != block.height ||
        scanlines.input_bytes != state_->row_bytes * static_cast<std::uint64_t>(block.height)) {
        if (block.data == nullptr) {
            throw std::logic_error("PngWriter: compressed rows that do not fit the image");
        }
        write(block);
        return;
    }
    if (!state_->open) {
        throw std::logic_error("PngWriter: file already closed");
    }
    state_->blocks->append(scanlines);
    state_->rows += block.height;
}

void PngWriter::finish() {
    if (!state_ || !state_->open) {
        throw std::logic_error("PngWriter: file already closed");
    }
    State& s = *state_;
    try {
        // Too few and too many rows both fail, since IHDR has already declared the height.
        if (s.rows != s.height) {
            throw Error(text(Texts::tr("PNG 写入行数校验失败。")));
        }
        if (s.blocks) {
            s.blocks->finish();
        } else {
            // The deflater may still hold data from earlier feeds; this call without input drains
            // it and ends the stream.
            const std::size_t produced = s.compressor.run(nullptr, 0, Flush::finish, s.compressed);
            if (produced > 0) {
                s.put_chunk("IDAT", s.compressed.data(), produced);
            }
        }
        s.put_chunk("IEND", nullptr, 0);
        s.flush_pending();
        s.file.close();
    } catch (...) {
        // open is still true here, so close does its full work and does not return early.
        close();
        throw;
    }
    s.open = false;
    s.end_compression();
    s.release_buffers();
}

void PngWriter::close() noexcept {
    // Returns early after finish, after an earlier close and on a moved-from writer, so the
    // destructor can call it in every state.
    if (!state_ || !state_->open) {
        return;
    }
    State& s = *state_;
    s.end_compression(); // no block reaches the file after this
    // Keep what has been produced so far; a failure here changes nothing for the caller.
    if (!s.pending.empty()) {
        s.file.try_write(s.pending.data(), s.pending.size());
    }
    s.file.abandon();
    s.open = false;
    s.release_buffers();
}

int PngWriter::width() const {
    return state_ ? state_->width : 0;
}

int PngWriter::height() const {
    return state_ ? state_->height : 0;
}

int PngWriter::rows() const {
    return state_ ? static_cast<int>(std::min<std::int64_t>(state_->rows, INT_MAX)) : 0;
}

} // namespace tessvane
