#include "render/raw_deflate.h"

#include "base/errors.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace tessvane {

namespace {

[[noreturn]] void fail(const z_stream& stream, int code) {
    throw Error(std::string("zlib: ") + (stream.msg != nullptr ? stream.msg : zError(code)));
}

int zlib_flush(Flush flush) {
    switch (flush) {
    case Flush::none:
        return Z_NO_FLUSH;
    case Flush::sync:
        return Z_SYNC_FLUSH;
    case Flush::finish:
        return Z_FINISH;
    }
    return Z_FINISH;
}

// Runs `stream` over `size` bytes with `flush`, writing into `out` from `produced` on and
// growing it when needed; returns the end of what was written.
std::size_t deflate_into(z_stream& stream, const std::uint8_t* data, std::size_t size, Flush flush,
                         std::vector<std::uint8_t>& out, std::size_t produced) {
    const int mode = zlib_flush(flush);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
        if (out.size() - produced < 1024) {
            out.resize(std::max<std::size_t>(out.size() * 2, 64 * 1024));
        }
        const std::size_t room = std::min<std::size_t>(out.size() - produced, UINT_MAX);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int code = deflate(&stream, mode);
        produced += room - stream.avail_out;
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            fail(stream, code);
        }
        if (mode == Z_FINISH ? code == Z_STREAM_END
                             : stream.avail_in == 0 && stream.avail_out != 0) {
            return produced;
        }
    }
}

} // namespace

struct RawDeflater::Stream {
    z_stream z{};
};

RawDeflater::RawDeflater(int level) : stream_(std::make_unique<Stream>()) {
    const int code = deflateInit2(&stream_->z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) {
        fail(stream_->z, code);
    }
}

RawDeflater::~RawDeflater() {
    deflateEnd(&stream_->z);
}

void RawDeflater::reset(const std::uint8_t* dictionary, std::size_t size) {
    int code = deflateReset(&stream_->z);
    if (code == Z_OK && size > 0) {
        code = deflateSetDictionary(&stream_->z, dictionary, static_cast<uInt>(size));
    }
    if (code != Z_OK) {
        fail(stream_->z, code);
    }
}

std::size_t RawDeflater::run(const std::uint8_t* data, std::size_t size, Flush flush,
                             std::vector<std::uint8_t>& out, std::size_t produced) {
    return deflate_into(stream_->z, data, size, flush, out, produced);
}

struct ZlibDeflater::Stream {
    z_stream z{};
    bool ready = false;
};

ZlibDeflater::ZlibDeflater(int level) : stream_(std::make_unique<Stream>()) {
    const int code = deflateInit(&stream_->z, level);
    if (code != Z_OK) {
        fail(stream_->z, code);
    }
    stream_->ready = true;
}

ZlibDeflater::~ZlibDeflater() {
    end();
}

void ZlibDeflater::end() noexcept {
    if (stream_->ready) {
        deflateEnd(&stream_->z);
        stream_->ready = false;
    }
}

std::size_t ZlibDeflater::bound(std::size_t input) {
    return deflateBound(&stream_->z, static_cast<uLong>(input));
}

std::size_t ZlibDeflater::run(const std::uint8_t* data, std::size_t size, Flush flush,
                              std::vector<std::uint8_t>& out) {
    return deflate_into(stream_->z, data, size, flush, out, 0);
}

void deflate_rows(RawDeflater& deflater, const std::uint8_t* scanlines, std::size_t size, int rows,
                  DeflatedRows& out) {
    // The same checksum as zlib's adler32_z, several times faster.
    out.adler = libdeflate_adler32(1, scanlines, size);
    deflater.reset();
    out.size = deflater.run(scanlines, size, Flush::sync, out.bytes, 0);
    out.input_bytes = size;
    out.rows = rows;
}

} // namespace tessvane
