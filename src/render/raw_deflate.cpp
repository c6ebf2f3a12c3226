#include "render/raw_deflate.h"

#include "base/errors.h"

#include <libdeflate.h>

#include <algorithm>
#include <climits>
#include <string>

namespace tessvane {

namespace {

[[noreturn]] void fail(const z_stream& stream, int code) {
    throw Error(std::string("zlib: ") + (stream.msg != nullptr ? stream.msg : zError(code)));
}

} // namespace

RawDeflater::RawDeflater(int level) {
    const int code = deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) {
        fail(stream_, code);
    }
}

RawDeflater::~RawDeflater() {
    deflateEnd(&stream_);
}

void RawDeflater::reset(const std::uint8_t* dictionary, std::size_t size) {
    int code = deflateReset(&stream_);
    if (code == Z_OK && size > 0) {
        code = deflateSetDictionary(&stream_, dictionary, static_cast<uInt>(size));
    }
    if (code != Z_OK) {
        fail(stream_, code);
    }
}

std::size_t RawDeflater::run(const std::uint8_t* data, std::size_t size, int flush,
                             std::vector<std::uint8_t>& out, std::size_t produced) {
    return deflate_into(stream_, data, size, flush, out, produced);
}

std::size_t deflate_into(z_stream& stream, const std::uint8_t* data, std::size_t size, int flush,
                         std::vector<std::uint8_t>& out, std::size_t produced) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
        if (out.size() - produced < 1024) {
            out.resize(std::max<std::size_t>(out.size() * 2, 64 * 1024));
        }
        const std::size_t room = std::min<std::size_t>(out.size() - produced, UINT_MAX);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int code = deflate(&stream, flush);
        produced += room - stream.avail_out;
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            fail(stream, code);
        }
        if (flush == Z_FINISH ? code == Z_STREAM_END
                              : stream.avail_in == 0 && stream.avail_out != 0) {
            return produced;
        }
    }
}

void deflate_rows(RawDeflater& deflater, const std::uint8_t* scanlines, std::size_t size, int rows,
                  DeflatedRows& out) {
    // The same checksum as zlib's adler32_z, several times faster.
    out.adler = libdeflate_adler32(1, scanlines, size);
    deflater.reset();
    out.size = deflater.run(scanlines, size, Z_SYNC_FLUSH, out.bytes, 0);
    out.input_bytes = size;
    out.rows = rows;
}

} // namespace tessvane
