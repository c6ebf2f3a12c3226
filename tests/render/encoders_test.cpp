/*
 * Encodes small flat pictures with the JPEG and WebP encoders and judges the files from outside:
 * first by their raw bytes, then by decoding them with Qt or libwebp and comparing pixels within a
 * tolerance. The pictures for these checks are views cropped from a larger frame of another
 * colour. Other tests go to a format's size limit and one past it, or write to a full device, and
 * expect exceptions. Apart from the full device, output goes to a TestDir made for the test.
 */
#include "render/jpeg_encoder.h"
#include "render/webp_encoder.h"

#include "base/errors.h"
#include "encoder_test_files.h"

#include <QImage>
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tessvane {
namespace {

using test::TestDir;
using testing::be16;
using testing::read_bytes;

// The two colours differ by 190, 60 and 190 in their channels, far beyond the tolerances used
// below, so a pixel of one cannot pass for the other.
constexpr Rgb inside{200, 120, 40};
constexpr Rgb outside{10, 60, 230};

// A flat `inside` rectangle of width x height, seen through a view into a larger image of
// another colour, so that a wrong stride shows in the pixels.
struct FramedImage {
    RgbImage frame;
    // Refers to the pixels of frame, so it is usable only while this object lives.
    RgbView view;
    FramedImage(int width, int height) : frame(width + 20, height + 6, outside) {
        for (int y = 3; y < height + 3; ++y) {
            for (int x = 10; x < width + 10; ++x) {
                std::uint8_t* p = frame.data() + y * frame.stride() + x * 3;
                p[0] = inside.r;
                p[1] = inside.g;
                p[2] = inside.b;
            }
        }
        view = frame.view().crop(10, 3, width, height);
    }
};

bool near(const std::uint8_t* pixel, Rgb colour, int tolerance) {
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

// JPEG segments before the scan data, by marker; a marker may repeat.
std::multimap<int, std::vector<std::uint8_t>> jpeg_segments(const std::vector<std::uint8_t>& file) {
    std::multimap<int, std::vector<std::uint8_t>> segments;
    EXPECT_TRUE(file.size() > 4 && file[0] == 0xFF && file[1] == 0xD8) << "no SOI";
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const int marker = file[at + 1];
        // The length counts its own two bytes but not the two marker bytes. With a length of 16
        // the payload is the 14 bytes from at + 4, and the next marker is 18 bytes after this one.
        const std::size_t length = be16(&file[at + 2]);
        if (at + 2 + length > file.size()) {
            ADD_FAILURE() << "segment past the end";
            break;
        }
        segments.emplace(marker, std::vector<std::uint8_t>(file.begin() + at + 4,
                                                           file.begin() + at + 2 + length));
        at += 2 + length;
        // Compressed data follows the scan header without length fields, so the walk cannot go on
        // past it.
        if (marker == 0xDA) {
            break;
        }
    }
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9) << "no EOI";
    return segments;
}

TEST(JpegEncoder, WritesBaselineFullChromaJfifWithStandardTables) {
    struct Case {
        int width, height, quality, dpi;
    };
    // 17x9 is not a whole number of 8x8 blocks, and 1x1 is the smallest picture. The dpi values
    // also name the files, so they differ from case to case.
    const Case cases[] = {{40, 24, 92, 150}, {17, 9, 75, 72}, {1, 1, 100, 300}};
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " q" +
                     std::to_string(c.quality));
        const auto path = dir / ("image" + std::to_string(c.dpi) + ".tmp");
        const FramedImage image(c.width, c.height);
        encode_jpeg(image.view, path, c.quality, c.dpi);

        const auto segments = jpeg_segments(read_bytes(path));
        EXPECT_EQ(segments.count(0xC2), 0u) << "progressive";
        EXPECT_EQ(segments.count(0xC1), 0u) << "extended";
        ASSERT_EQ(segments.count(0xC0), 1u) << "no baseline frame";
        const auto& frame = segments.find(0xC0)->second;
        // Six fixed bytes and three per component: 6 + 3 * 3. Height comes before width.
        ASSERT_EQ(frame.size(), 15u);
        EXPECT_EQ(frame[0], 8);
        EXPECT_EQ(be16(&frame[1]), c.height);
        EXPECT_EQ(be16(&frame[3]), c.width);
        EXPECT_EQ(frame[5], 3);
        for (int i = 0; i < 3; ++i) {
            // 0x11 is one horizontal and one vertical sample, so chroma keeps the full resolution.
            EXPECT_EQ(frame[6 + 3 * i + 1], 0x11) << "sampling of component " << i;
        }

        ASSERT_EQ(segments.count(0xE0), 1u);
        const auto& jfif = segments.find(0xE0)->second;
        ASSERT_GE(jfif.size(), 12u);
        // The explicit length keeps the zero byte, which a plain C string would lose.
        EXPECT_EQ(std::string(jfif.begin(), jfif.begin() + 5), std::string("JFIF\0", 5));
        EXPECT_EQ(jfif[7], 1); // dots per inch
        EXPECT_EQ(be16(&jfif[8]), c.dpi);
        EXPECT_EQ(be16(&jfif[10]), c.dpi);

        // The standard tables; an optimised set for a flat image would be far smaller.
        const std::vector<std::uint8_t> luminance_dc = {0x00, 0, 1, 5, 1, 1, 1, 1,  1, 1,
                                                        0,    0, 0, 0, 0, 0, 0, 0,  1, 2,
                                                        3,    4, 5, 6, 7, 8, 9, 10, 11};
        std::size_t table_bytes = 0;
        bool found_dc = false;
        for (auto [it, end] = segments.equal_range(0xC4); it != end; ++it) {
            // The 2 is the segment's length field. Four segments with the standard tables, two of
            // 29 bytes and two of 179, give 2 * 31 + 2 * 181 = 424.
            table_bytes += it->second.size() + 2;
            const auto& t = it->second;
            // The size test must come first, because std::equal reads 29 bytes from t.
            if (t.size() >= luminance_dc.size() && t[0] == 0x00) {
                found_dc = std::equal(luminance_dc.begin(), luminance_dc.end(), t.begin());
            }
        }
        EXPECT_EQ(table_bytes, 424u);
        EXPECT_TRUE(found_dc);

        QImage decoded;
        // The format is named because the .tmp extension does not tell it.
        ASSERT_TRUE(decoded.load(QString::fromStdString(path.string()), "JPEG"));
        ASSERT_EQ(decoded.width(), c.width);
        ASSERT_EQ(decoded.height(), c.height);
        decoded = decoded.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                ASSERT_TRUE(near(decoded.constScanLine(y) + 3 * x, inside, 4))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST(JpegEncoder, LibraryAndFileFailuresBecomeExceptions) {
    TestDir dir;
    const RgbImage tall(1, 65501, Rgb{});
    try {
        encode_jpeg(tall.view(), dir / "tall.tmp", 90, 150);
        ADD_FAILURE() << "a 65501-row JPEG was accepted";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("65500"), std::string::npos) << error.what();
    }
    // The encoder is still usable after a failure.
    EXPECT_NO_THROW(encode_jpeg(tall.view().rows(0, 65500), dir / "limit.tmp", 90, 150));

    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to simulate a full disk";
    }
    try {
        encode_jpeg(RgbImage(64, 64, inside).view(), "/dev/full", 90, 150);
        ADD_FAILURE() << "a full disk went unnoticed";
    } catch (const SystemError& error) {
        // /dev/full answers writes with ENOSPC, and that code must reach the caller in the
        // exception.
        EXPECT_EQ(error.code(), ENOSPC);
    }
}

TEST(WebpEncoder, WritesDecodableLossyWebp) {
    ASSERT_TRUE(webp_available());
    TestDir dir;
    const auto path = dir / "image.tmp";
    const FramedImage image(64, 37);
    encode_webp(image.view, path, 80);

    const auto file = read_bytes(path);
    ASSERT_GT(file.size(), 20u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // RIFF numbers are little-endian, so be32 does not apply. The top byte is made unsigned before
    // the shift, as 128 << 24 does not fit an int.
    const std::uint32_t riff_size =
        file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);
    // The field leaves out the 8 bytes of the tag and of itself.
    EXPECT_EQ(riff_size, file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "WEBP");
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "VP8 "); // lossy, no extras

    int width = 0;
    int height = 0;
    std::uint8_t* pixels = WebPDecodeRGB(file.data(), file.size(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 37);
    // Bad pixels are counted and not asserted on one by one, because a fatal assertion would
    // return before WebPFree.
    int off = 0;
    for (int i = 0; i < width * height; ++i) {
        off += near(pixels + 3 * i, inside, 6) ? 0 : 1;
    }
    WebPFree(pixels);
    EXPECT_EQ(off, 0);
}

TEST(WebpEncoder, SidesAbove16383AreRefused) {
    struct Case {
        int width, height;
        bool accepted;
    };
    // WebP stores a side in 14 bits, so 16383 is the largest; the refused cases go one beyond it
    // in each direction.
    const Case cases[] = {{16383, 1, true}, {16384, 1, false}, {1, 16384, false}};
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto path = dir / (std::to_string(c.width) + "x" + std::to_string(c.height));
        const RgbImage image(c.width, c.height, inside);
        if (c.accepted) {
            EXPECT_NO_THROW(encode_webp(image.view(), path, 80));
            EXPECT_TRUE(std::filesystem::exists(path));
            continue;
        }
        try {
            encode_webp(image.view(), path, 80);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("BAD_DIMENSION"), std::string::npos)
                << error.what();
        }
        // A refused picture must leave no file. The path is unique to the case, so an earlier case
        // cannot have made it.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

} // namespace
} // namespace tessvane
