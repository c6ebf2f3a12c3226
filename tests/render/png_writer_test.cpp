/*
 * Writes small PNG files through PngWriter into a temporary folder and takes them apart again
 * without relying on the writer's own code. parse_png cuts the bytes into chunks, inflate_idat
 * joins and decompresses the pixel data, and filtered_rows builds from the source picture the
 * scanlines that result must equal. A writer is driven in a fixed order: constructed with its size
 * and dpi, given blocks of rows, then finished. The later tests leave that path with a wrong row
 * count, an early close, a move to another thread and failing files, and compare open descriptor
 * counts to see that files are released.
 */
#include "render/png_writer.h"

#include "base/errors.h"
#include "encoder_test_files.h"

#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tessvane {
namespace {

using test::TestDir;
using testing::be32;
using testing::read_bytes;

struct Chunk {
    // Position of the chunk's length field in the file, so its type is at offset + 4 and its data
    // at offset + 8.
    std::size_t offset = 0;
    std::string type;
    std::vector<std::uint8_t> data;
};

// Splits a PNG file into its chunks, checking the signature, each CRC and that nothing
// follows IEND.
std::vector<Chunk> parse_png(const std::vector<std::uint8_t>& file) {
    static const std::array<std::uint8_t, 8> signature = {0x89, 'P',  'N',  'G',
                                                          0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Chunk> chunks;
    if (file.size() < 8 || !std::equal(signature.begin(), signature.end(), file.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = 8;
    while (at < file.size()) {
        // A chunk takes at least 12 bytes: length, type and CRC of 4 each. Passing this check also
        // keeps the unsigned subtraction of 12 below from wrapping round.
        if (file.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk at " << at;
            return chunks;
        }
        const std::uint32_t length = be32(&file[at]);
        // Comparing against what is left, rather than adding length to at, means a huge length
        // read from a damaged file cannot overflow the test.
        if (file.size() - at - 12 < length) {
            ADD_FAILURE() << "chunk data past the end at " << at;
            return chunks;
        }
        Chunk chunk;
        chunk.offset = at;
        chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the 4 extra bytes.
        const uLong crc = crc32(0, &file[at + 4], static_cast<uInt>(length + 4));
        EXPECT_EQ(be32(&file[at + 8 + length]), crc) << chunk.type << " at " << at;
        at += 12 + length;
        chunks.push_back(std::move(chunk));
        if (chunks.back().type == "IEND") {
            EXPECT_EQ(at, file.size()) << "bytes after IEND";
            break;
        }
    }
    // Running out of bytes without meeting IEND is not reported as a failure here; the test of an
    // abandoned file depends on that and looks at the last chunk itself.
    return chunks;
}

// Checks the chunk sequence IHDR, pHYs, IDAT..., IEND and returns the inflated IDAT data.
std::vector<std::uint8_t> inflate_idat(const std::vector<Chunk>& chunks, std::size_t expected) {
    std::vector<std::uint8_t> stream;
    EXPECT_GE(chunks.size(), 4u);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Chunk& c = chunks[i];
        if (i == 0) {
            EXPECT_EQ(c.type, "IHDR");
        } else if (i == 1) {
            EXPECT_EQ(c.type, "pHYs");
        } else if (i + 1 == chunks.size()) {
            EXPECT_EQ(c.type, "IEND");
            EXPECT_TRUE(c.data.empty());
        } else {
            EXPECT_EQ(c.type, "IDAT") << "chunk " << i;
            EXPECT_FALSE(c.data.empty()) << "empty IDAT chunk " << i;
            stream.insert(stream.end(), c.data.begin(), c.data.end());
        }
    }
    // One byte more than expected, so that a stream one byte too long still inflates and shows up
    // as a size mismatch in the caller's comparison. Anything longer makes uncompress fail for
    // lack of room.
    std::vector<std::uint8_t> raw(expected + 1);
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    raw.resize(size);
    return raw;
}

// A deterministic test picture: noise, so that deflate emits data while rows arrive.
RgbImage noise_image(int width, int height, unsigned seed) {
    RgbImage image(width, height, Rgb{});
    // The C++ standard fixes the sequence this generator yields for a given seed, so a failure can
    // be repeated with the same picture.
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < image.stride() * static_cast<std::size_t>(height); ++i) {
        image.data()[i] = static_cast<std::uint8_t>(random());
    }
    return image;
}

// Scanlines as the file must hold them: filter byte 0, then the row's RGB bytes.
std::vector<std::uint8_t> filtered_rows(const RgbView& image) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), image.row(y), image.row(y) + image.width * 3);
    }
    return rows;
}

TEST(PngWriter, SinglePixelFileHasTheDocumentedLayout) {
    TestDir dir;
    const auto path = dir / "one.png";
    const RgbImage pixel(1, 1, Rgb{0x12, 0x34, 0x56});
    PngWriter writer(path, 1, 1, 150);
    writer.write(pixel.view());
    EXPECT_EQ(writer.rows(), 1);
    writer.finish();

    const auto file = read_bytes(path);
    const auto chunks = parse_png(file);
    ASSERT_GE(chunks.size(), 4u);
    // The offsets follow from the chunk sizes: 8 bytes of signature, then IHDR with 12 + 13 bytes
    // ends at 33, and pHYs with 12 + 9 bytes ends at 54.
    EXPECT_EQ(chunks[0].offset, 8u);
    EXPECT_EQ(chunks[1].offset, 33u);
    EXPECT_EQ(chunks[2].offset, 54u);

    const std::vector<std::uint8_t> header = {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, header);
    const std::vector<std::uint8_t> density = {0, 0, 0x17, 0x12, 0, 0, 0x17, 0x12, 1};
    EXPECT_EQ(chunks[1].data, density); // 5906 pixels per metre, both axes

    const std::vector<std::uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GE(file.size(), end.size());
    EXPECT_TRUE(std::equal(end.begin(), end.end(), file.end() - 12));

    const std::vector<std::uint8_t> scanline = {0, 0x12, 0x34, 0x56};
    EXPECT_EQ(inflate_idat(chunks, scanline.size()), scanline);
}

TEST(PngWriter, DensityIsDotsPerInchInPixelsPerMetre) {
    struct Case {
        int dpi;
        std::uint32_t per_metre;
    };
    // One inch is 0.0254 m, and the quotient is rounded to the nearest integer: 72 / 0.0254 =
    // 2834.65 gives 2835, while 300 / 0.0254 = 11811.02 gives 11811. The set therefore catches
    // both truncating and always rounding up.
    const Case cases[] = {{72, 2835}, {96, 3780}, {150, 5906}, {300, 11811}};
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const auto path = dir / ("dpi" + std::to_string(c.dpi) + ".png");
        PngWriter writer(path, 2, 1, c.dpi);
        writer.write(RgbImage(2, 1, Rgb{1, 2, 3}).view());
        writer.finish();
        const auto chunks = parse_png(read_bytes(path));
        ASSERT_GE(chunks.size(), 2u);
        ASSERT_EQ(chunks[1].data.size(), 9u);
        EXPECT_EQ(be32(&chunks[1].data[0]), c.per_metre);
        EXPECT_EQ(be32(&chunks[1].data[4]), c.per_metre);
        EXPECT_EQ(chunks[1].data[8], 1);
    }
}

TEST(PngWriter, BlocksOfOddHeightsStreamIntoOneImage) {
    TestDir dir;
    const auto path = dir / "blocks.png";
    const int width = 151;
    // The heights add up to 396 rows. The 0 is an empty block in mid-stream, which must leave the
    // row count and the picture unchanged.
    const int heights[] = {1, 63, 64, 65, 200, 0, 3};
    int total = 0;
    for (int h : heights) {
        total += h;
    }
    // A view with a stride wider than its rows, as cut from a larger strip.
    const RgbImage source = noise_image(width + 9, total, 7);
    // Four spare columns remain on the left and five on the right, filled with noise, so stepping
    // by width * 3 instead of the stride would produce wrong pixels.
    const RgbView image = source.view().crop(4, 0, width, total);

    PngWriter writer(path, width, total, 96);
    int first = 0;
    for (int h : heights) {
        writer.write(image.rows(first, h));
        first += h;
        EXPECT_EQ(writer.rows(), first);
    }
    writer.finish();

    const auto chunks = parse_png(read_bytes(path));
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(be32(&chunks[0].data[0]), static_cast<std::uint32_t>(width));
    EXPECT_EQ(be32(&chunks[0].data[4]), static_cast<std::uint32_t>(total));
    // Noise does not compress: deflate hands out data while rows arrive, not only at the end.
    EXPECT_GT(chunks.size(), 5u);
    const auto expected = filtered_rows(image);
    EXPECT_EQ(inflate_idat(chunks, expected.size()), expected);

    QImage decoded;
    ASSERT_TRUE(decoded.load(QString::fromStdString(path.string()), "PNG"));
    ASSERT_EQ(decoded.width(), width);
    ASSERT_EQ(decoded.height(), total);
    decoded = decoded.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < total; ++y) {
        // Compared row by row because QImage pads scanlines to 4 bytes: 151 pixels take 453 bytes
        // but occupy 456.
        ASSERT_EQ(std::memcmp(decoded.constScanLine(y), image.row(y), width * 3), 0) << "row " << y;
    }
}

TEST(PngWriter, MovedWriterFinishesOnAnotherThread) {
    TestDir dir;
    const auto path = dir / "moved.png";
    const RgbImage image = noise_image(40, 130, 3);
    PngWriter first(path, 40, 130, 72);
    first.write(image.view().rows(0, 30));
    PngWriter moved(std::move(first));
    // The lambda holds references to locals, and the file is read back below, so the thread is
    // joined at once.
    std::thread([&] {
        moved.write(image.view().rows(30, 100));
        moved.finish();
    }).join();
    first.close(); // the moved-from writer owns nothing

    const auto chunks = parse_png(read_bytes(path));
    const auto expected = filtered_rows(image.view());
    EXPECT_EQ(inflate_idat(chunks, expected.size()), expected);
}

TEST(PngWriter, WrongRowCountFailsAndClosesTheFile) {
    struct Case {
        const char* name;
        int declared;
        int written;
    };
    const Case cases[] = {{"too_few", 10, 9}, {"too_many", 10, 11}, {"none", 5, 0}};
    TestDir dir;
    const RgbImage rows(8, 11, Rgb{200, 100, 50});
    // Taken before any writer exists. Each failed finish must bring the count back to this while
    // the writer is still in scope, so the destructor cannot be what closed the file.
    const int descriptors = testing::open_descriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / (std::string(c.name) + ".png");
        PngWriter writer(path, 8, c.declared, 150);
        // Outside the try block on purpose of the check: even the eleventh row of ten must be
        // accepted here, and the mismatch reported only by finish.
        writer.write(rows.view().rows(0, c.written));
        try {
            writer.finish();
            ADD_FAILURE() << "finish accepted a wrong row count";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "PNG 写入行数校验失败。");
        }
        EXPECT_EQ(testing::open_descriptors(), descriptors);
        EXPECT_THROW(writer.write(rows.view().rows(0, 1)), std::logic_error);
        // No IEND was written: the file stops after the rows compressed so far.
        const auto file = read_bytes(path);
        ASSERT_GE(file.size(), 54u);
        // In a completed file the last 8 bytes are the IEND type and its CRC, so the type would be
        // found in the first four of them.
        EXPECT_NE(std::string(file.end() - 8, file.end() - 4), "IEND");
    }
}

TEST(PngWriter, CloseLeavesAnIncompleteFileAndReleasesIt) {
    TestDir dir;
    const auto path = dir / "abandoned.png";
    const RgbImage image = noise_image(300, 200, 11);
    const int descriptors = testing::open_descriptors();
    {
        // Declares 400 rows but receives 200, so the picture is still incomplete when it is
        // closed. The second close must do nothing, and finish is refused afterwards.
        PngWriter writer(path, 300, 400, 150);
        writer.write(image.view());
        writer.close();
        writer.close();
        EXPECT_EQ(testing::open_descriptors(), descriptors);
        EXPECT_THROW(writer.finish(), std::logic_error);
    }
    {
        // No explicit close here: leaving the scope has to release the descriptor.
        PngWriter dropped(dir / "dropped.png", 300, 400, 150);
        dropped.write(image.view());
    }
    EXPECT_EQ(testing::open_descriptors(), descriptors);

    // What was compressed before the close reached the disk as whole chunks; no IEND follows.
    const auto chunks = parse_png(read_bytes(path));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.back().type, "IDAT");
    std::size_t stored = 0;
    for (const Chunk& c : chunks) {
        stored += c.type == "IDAT" ? c.data.size() : 0;
    }
    EXPECT_GT(stored, 100000u); // most of the 180,000 bytes of noise given
}

TEST(PngWriter, FileErrorsCarryTheSystemReason) {
    TestDir dir;
    try {
        PngWriter writer(dir / "missing" / "part.png", 4, 4, 150);
        ADD_FAILURE() << "opened a file in a missing folder";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("part.png"), std::string::npos);
    }
    // Checked only now so that the missing folder case above still runs on systems without this
    // device.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to simulate a full disk";
    }
    // So small a file may sit in buffers for a while, so the error may surface in any of the three
    // calls; the block covers them all and asks only that ENOSPC arrives by the end of finish.
    try {
        PngWriter writer("/dev/full", 4, 4, 150);
        writer.write(RgbImage(4, 4, Rgb{}).view());
        writer.finish();
        ADD_FAILURE() << "a full disk went unnoticed";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.code(), ENOSPC);
    }
}

} // namespace
} // namespace tessvane
