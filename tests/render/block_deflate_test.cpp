// The stream compressed in blocks against zlib's own single stream: one valid zlib stream that
// inflates to the input, with the level-6 header and the Adler-32 of the whole input, the same
// bytes on any number of threads, and about the size of the single stream; pieces compressed
// elsewhere spliced in anywhere.

#include "render/block_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

namespace tessvane {
namespace {

// Small enough that modest inputs already span many blocks: 700,001 bytes make 18 of them.
constexpr std::size_t block = 40 << 10; // blocks a little over one window

// Like a rendered text page: long white runs, short dark runs of a few shapes, some noise.
std::vector<std::uint8_t> page_like(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> data(size, 255);
    std::mt19937 random(seed);
    for (std::size_t at = 0; at < size;) {
        // Both steps may carry the position past the end. The bound of the inner loop then keeps
        // it from writing, and as each round moves on by at least 3 bytes, the outer loop ends.
        at += random() % 900;
        const std::size_t run = 3 + random() % 40;
        for (std::size_t i = at; i < std::min(size, at + run); ++i) {
            // About one byte in four is noise and the others follow a pattern of five greys from 0
            // to 160, so the data compresses, but not trivially.
            data[i] = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 40 * (i % 5));
        }
        at += run;
    }
    return data;
}

// The piece size only sets how the input is handed over, while the block size sets how it is
// compressed. The piece must not be zero, or the loop would never advance.
std::vector<std::uint8_t> compress_in_blocks(const std::vector<std::uint8_t>& input,
                                             WorkerPool& pool, std::size_t block_bytes,
                                             std::size_t piece) {
    std::vector<std::uint8_t> out;
    BlockDeflate deflate(
        pool, 6,
        [&](const std::uint8_t* data, std::size_t size) {
            out.insert(out.end(), data, data + size);
        },
        block_bytes);
    for (std::size_t at = 0; at < input.size(); at += piece) {
        deflate.write(input.data() + at, std::min(piece, input.size() - at));
    }
    // Finishing comes before the result is returned, because the output is complete only then.
    deflate.finish();
    return out;
}

std::vector<std::uint8_t> single_stream(const std::vector<std::uint8_t>& input) {
    // The size goes in as the capacity, which compressBound makes large enough for any input, and
    // comes back as the length actually used.
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), 6),
              Z_OK);
    out.resize(size);
    return out;
}

// Inflates with zlib's checks (header, Adler-32) and nothing left over.
std::vector<std::uint8_t> inflate_all(const std::vector<std::uint8_t>& stream,
                                      std::size_t expected) {
    // The spare byte gives a stream that inflates to too much room to show it: the result is then
    // longer than the input and the comparison fails.
    std::vector<std::uint8_t> out(expected + 1);
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // With Z_FINISH and all the input in one call, the end of the stream is reported only if the
    // data is whole and its checksum matches.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << (z.msg ? z.msg : "");
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the stream";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST(BlockDeflate, InflatesToTheInputWithHeaderAndAdlerOfTheWholeStream) {
    WorkerPool one(1);
    WorkerPool three(3);
    // Sizes around the block and window edges; the input arrives in pieces of odd sizes.
    const std::size_t sizes[] = {1,         1000,      block - 1,     block,
                                 block + 1, 2 * block, 7 * block + 5, 700001};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const auto input = page_like(size, static_cast<unsigned>(size));
        const auto stream = compress_in_blocks(input, three, block, 3601);
        ASSERT_GE(stream.size(), 6u);
        // 0x78 stands for deflate with a 32 KB window. The second byte holds the level class and
        // check bits that make the pair, read as a 16-bit number, divisible by 31: 0x789C is
        // 30876, or 31 times 996.
        EXPECT_EQ(stream[0], 0x78);
        EXPECT_EQ(stream[1], 0x9C) << "level 6 with the default window";
        const uLong adler = adler32_z(1, input.data(), input.size());
        const std::uint8_t* tail = stream.data() + stream.size() - 4;
        // The checksum is stored with its most significant byte first, unlike the bit order of the
        // deflate data before it.
        EXPECT_EQ((uLong{tail[0]} << 24) | (uLong{tail[1]} << 16) | (uLong{tail[2]} << 8) | tail[3],
                  adler);
        EXPECT_EQ(inflate_all(stream, input.size()), input);
        // Threads and piece size change together here, so a difference does not tell which of them
        // caused it; either would mean that timing or the caller's calls leak into the output.
        EXPECT_EQ(compress_in_blocks(input, one, block, 65536), stream)
            << "threads or input pieces changed the bytes";
    }
}

TEST(BlockDeflate, PiecesCompressedElsewhereJoinTheStreamAnywhere) {
    WorkerPool pool(2);
    RawDeflater deflater(6);
    // Sizes of the input's runs: positive ones are written, negative ones arrive compressed.
    const std::vector<std::vector<long>> layouts = {
        {-70000},
        {-70000, 20},
        {1, -70000},
        {long{block} - 1, -50000, -3601, 2 * long{block} + 7},
        {-100, long{block} + 1, -200000, 5},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(::testing::PrintToString(layout));
        std::vector<std::uint8_t> input;
        std::vector<std::uint8_t> stream;
        BlockDeflate deflate(
            pool, 6,
            [&](const std::uint8_t* data, std::size_t size) {
                stream.insert(stream.end(), data, data + size);
            },
            block);
        unsigned seed = 1;
        for (long run : layout) {
            const auto bytes = page_like(static_cast<std::size_t>(std::labs(run)), seed++);
            input.insert(input.end(), bytes.begin(), bytes.end());
            if (run > 0) {
                deflate.write(bytes.data(), bytes.size());
            } else {
                DeflatedRows piece;
                deflate_rows(deflater, bytes.data(), bytes.size(), 1, piece);
                // Runs written earlier may still be waiting in a partly filled block, and they
                // have to come out ahead of this piece to keep the input's order.
                deflate.append(piece);
            }
        }
        deflate.finish();
        ASSERT_GE(stream.size(), 6u);
        EXPECT_EQ(stream[0], 0x78);
        EXPECT_EQ(stream[1], 0x9C);
        // The checksum covers the uncompressed bytes of both kinds of run, so the pieces' share
        // has to be in it although their bytes never passed through write.
        const uLong adler = adler32_z(1, input.data(), input.size());
        const std::uint8_t* tail = stream.data() + stream.size() - 4;
        EXPECT_EQ((uLong{tail[0]} << 24) | (uLong{tail[1]} << 16) | (uLong{tail[2]} << 8) | tail[3],
                  adler);
        EXPECT_EQ(inflate_all(stream, input.size()), input);
    }
}

// A random pattern that repeats every 12 KB: only the dictionary lets a block start with
// matches instead of the pattern's bytes again.
std::vector<std::uint8_t> periodic(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < 12000; ++i) {
        data[i] = static_cast<std::uint8_t>(random());
    }
    // The distance of 12,000 lies within deflate's 32,768-byte window, so each repeat can be coded
    // as matches if the preceding data is known. The size must be at least 12,000, or the loop
    // above would write past the end.
    for (std::size_t i = 12000; i < size; ++i) {
        data[i] = data[i - 12000];
    }
    return data;
}

TEST(BlockDeflate, StaysWithinHalfAPercentOfTheSingleStream) {
    WorkerPool pool(2);
    for (const auto& [name, input] : {std::pair{"page-like", page_like(std::size_t{24} << 20, 5)},
                                      std::pair{"periodic", periodic(std::size_t{24} << 20)}}) {
        SCOPED_TRACE(name);
        const auto blocks =
            compress_in_blocks(input, pool, BlockDeflate::default_block_bytes, 1 << 20);
        const auto single = single_stream(input);
        // A block that started without a dictionary would have to store the 12,000 random bytes of
        // the pattern once more, which the periodic input turns into a clear excess over the
        // single stream.
        EXPECT_LE(static_cast<double>(blocks.size()), 1.005 * static_cast<double>(single.size()))
            << "blocks " << blocks.size() << " single " << single.size();
        EXPECT_EQ(inflate_all(blocks, input.size()), input);
    }
}

TEST(BlockDeflate, OutputFailureStopsTheStreamAndAbandonWaitsForTheRest) {
    WorkerPool pool(2);
    const auto input = page_like(std::size_t{3} << 20, 9);
    int pieces = 0;
    {
        BlockDeflate deflate(
            pool, 6,
            [&](const std::uint8_t*, std::size_t) {
                // The first piece is accepted, so the failure strikes a stream that is already
                // partly written.
                if (++pieces == 2) {
                    throw std::runtime_error("disk full");
                }
            },
            block);
        // Blocks are compressed on other threads, so the error may surface in write or only in
        // finish; the test accepts both.
        EXPECT_THROW(
            {
                deflate.write(input.data(), input.size());
                deflate.finish();
            },
            std::runtime_error);
        deflate.abandon();
        EXPECT_THROW(deflate.write(input.data(), 1), std::logic_error);
    }
    // Checked after the stream is destroyed, so a late call to the output would still be counted.
    EXPECT_EQ(pieces, 2) << "no block reaches the output after a failure";
}

} // namespace
} // namespace tessvane
