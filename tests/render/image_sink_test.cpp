// Cutting the long image into parts: limits per format, boundaries, records and the split log.

#include "base/errors.h"
#include "model/digits.h"
#include "render/image_sink.h"
#include "store/database.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

using namespace tessvane;
using namespace tessvane::test;

TEST(PartLimit, CombinesMaxHeightFormatSideAndMemory) {
    struct Case {
        const char* name;
        const char* format;
        int max_height;
        int memory_mb;
        int width;
        std::int64_t rows;
    };
    // The limit is the smallest of max_height (0 sets no bound), the format's side limit and the
    // rows that fit in memory_mb at 16 bytes per pixel. At 1232 px and 256 MiB the last is
    // 268435456 / 19712, rounded down to 13617. PNG has no memory bound: at the same width and
    // memory it keeps its 60000 rows.
    const Case cases[] = {
        {"png default", "PNG", 60000, 256, 1232, 60000},
        {"png unlimited", "PNG", 0, 256, 1232, 2147483647},
        {"jpeg memory at defaults", "JPEG", 60000, 256, 1232, 13617},
        {"webp memory at defaults", "WebP", 60000, 256, 1232, 13617},
        {"jpeg 64 MB, 32768 wide", "JPEG", 0, 64, 32768, 128},
        {"jpeg 256 MB, 16383 wide", "JPEG", 0, 256, 16383, 1024},
        {"jpeg side", "JPEG", 0, 100000, 10, 65500},
        {"webp side", "WebP", 0, 100000, 10, 16383},
        {"memory floor of one row", "JPEG", 0, 1, 32768, 2},
        {"max_height smallest", "JPEG", 100, 256, 1232, 100},
    };
    for (const auto& c : cases) {
        Options o;
        o.image_format = c.format;
        o.max_height = c.max_height;
        o.memory_mb = c.memory_mb;
        EXPECT_EQ(part_limit(o, c.width), c.rows) << c.name;
    }
}

TEST(PartLimit, RejectsCanvasesTooWideForTheFormat) {
    Options o;
    o.image_format = "WebP";
    EXPECT_NO_THROW(part_limit(o, 16383));
    // 16384 is one past the widest WebP. Parts cut the picture by height and not by width, so this
    // is an error and not a smaller limit.
    try {
        part_limit(o, 16384);
        FAIL() << "16384 accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "WebP 不支持当前图片宽度，请降低宽度或改用 PNG。");
    }
    o.image_format = "JPEG";
    EXPECT_NO_THROW(part_limit(o, 32768)); // JPEG allows 65500, the canvas stops at 32768
}

TEST(GroupDigits, InsertsCommasBetweenGroupsOfThree) {
    // 0 and 999 are the ends of the range that needs no comma; 13617 has a leading group shorter
    // than three digits.
    EXPECT_EQ(group_digits(0), "0");
    EXPECT_EQ(group_digits(999), "999");
    EXPECT_EQ(group_digits(13617), "13,617");
    EXPECT_EQ(group_digits(2147483647), "2,147,483,647");
}

namespace {

struct SinkRun {
    std::vector<PartRow> rows;
    std::vector<std::string> logs;
    Pixels image;
};

// Feeds `blocks` (row counts) of a gradient through a sink and reads everything back.
SinkRun feed(const Options& o, int width, const std::vector<int>& blocks, bool threaded) {
    JobFolders f;
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    JobContext context(o, cancel, events, f.work);
    Database db = Database::open(f.work / "pages.sqlite");
    // The sink is told the full height when it is made, before it gets a row, so the blocks are
    // added up first.
    std::int64_t height = 0;
    for (int b : blocks) {
        height += b;
    }
    SinkRun run;
    {
        ImageSink sink(context, db, width, height, f.stage, threaded);
        // Counts rows over all blocks without a reset, so the colours below number the rows of the
        // whole picture.
        int y = 0;
        for (int b : blocks) {
            RgbImage block(width, b, Rgb{});
            for (int r = 0; r < b; ++r, ++y) {
                for (int x = 0; x < width; ++x) {
                    auto* p = block.data() + block.stride() * r + 3 * x;
                    // Red holds the low byte of the row number and green the high byte: row 300 is
                    // 44 and 1. Red alone would repeat after 256 rows, and a part out of place
                    // could go unnoticed.
                    p[0] = std::uint8_t(y);
                    p[1] = std::uint8_t(y >> 8);
                    p[2] = std::uint8_t(x);
                }
            }
            sink.write(block.view());
        }
        // After flush() the last part is full and each part has its record, threaded or inline, so
        // the counts can be compared before close().
        sink.flush();
        EXPECT_EQ(sink.written(), height);
        EXPECT_EQ(sink.part_row(), sink.part_height());
        EXPECT_EQ(sink.recorded_parts(), sink.total_parts());
        sink.close();
    }
    // The sink is gone by now. Rows, logs and pixels are taken before f goes out of scope, as the
    // parts are files in its folders.
    run.rows = output_rows(db);
    run.logs = log_texts(events);
    run.image = decode_parts(db);
    return run;
}

} // namespace

TEST(ImageSink, SplitsAtTheLimitAndKeepsContentContinuous) {
    struct Case {
        const char* name;
        int max_height;
        std::vector<int> blocks;
        std::vector<long long> heights;
    };
    // Blocks and parts need not line up. In the third case the second block gives 50 rows to part
    // 1 and 50 to part 2; in the fourth it gives 100 to complete part 1 and 200 that exactly fill
    // part 2.
    const Case cases[] = {
        {"exactly the limit", 100, {60, 40}, {100}},
        {"one row more", 100, {101}, {100, 1}},
        {"block crossing a boundary", 100, {50, 100}, {100, 50}},
        {"300 rows with 100 left", 200, {100, 300}, {200, 200}},
        {"unlimited png", 0, {500, 500}, {1000}},
    };
    for (const auto& c : cases) {
        for (bool threaded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (threaded ? " threaded" : " inline"));
            Options o;
            o.max_height = c.max_height;
            const SinkRun run = feed(o, 7, c.blocks, threaded);
            ASSERT_EQ(run.rows.size(), c.heights.size());
            for (std::size_t i = 0; i < run.rows.size(); ++i) {
                EXPECT_EQ(run.rows[i].part, int(i + 1));
                EXPECT_EQ(run.rows[i].height, c.heights[i]);
                EXPECT_EQ(std::filesystem::path(run.rows[i].name).filename().string(),
                          ImageSink::part_file_name(int(i + 1)));
            }
            // A row lost or doubled at a cut shifts the numbers in the rows after it, which shows
            // here.
            for (int y = 0; y < run.image.height; ++y) {
                ASSERT_EQ(run.image.row(y)[0], std::uint8_t(y)) << "row " << y;
                ASSERT_EQ(run.image.row(y)[1], std::uint8_t(y >> 8)) << "row " << y;
            }
        }
    }
}

TEST(ImageSink, LogsTheSplitOnlyWhenThereAreSeveralParts) {
    Options o;
    o.max_height = 1500;
    // 1500 rows fit one part, so there is nothing to log; one more row makes two parts and a
    // single line, with the limit grouped by commas.
    EXPECT_TRUE(feed(o, 3, {1500}, true).logs.empty());
    const auto logs = feed(o, 3, {1501}, true).logs;
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "长图将分为 2 张，每张最多 1,500 像素高，内容连续保留。");
}

TEST(ImageSink, JpegAndWebpPartsFollowTheMemoryLimit) {
    for (const char* format : {"JPEG", "WebP"}) {
        SCOPED_TRACE(format);
        Options o;
        o.image_format = format;
        o.memory_mb = 1; // 1 MiB / (64 px * 16) = 1024 rows per part
        // The cuts fall at rows 1024 and 2048, inside the second and third blocks of 700, and
        // leave 52 rows for the third part.
        const SinkRun run = feed(o, 64, {700, 700, 700}, true);
        ASSERT_EQ(run.rows.size(), 3u);
        EXPECT_EQ(run.rows[0].height, 1024);
        EXPECT_EQ(run.rows[1].height, 1024);
        EXPECT_EQ(run.rows[2].height, 2100 - 2048);
        EXPECT_EQ(run.image.height, 2100);
        EXPECT_EQ(run.image.width, 64);
    }
}

// Threaded, PNG parts are compressed in blocks on the pool: the same pictures in a stream of
// other bytes. JPEG files are the same bytes.
TEST(ImageSink, ThreadedAndInlineEncodingWriteIdenticalPictures) {
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        Options o;
        o.image_format = format;
        o.max_height = 250;
        // One set of folders per mode, so the two runs share neither database nor stage. In the
        // arrays, index 0 is inline and 1 is threaded.
        JobFolders a, b;
        std::vector<std::string> files[2];
        std::vector<Pixels> pictures[2];
        int i = 0;
        for (bool threaded : {false, true}) {
            JobFolders& f = threaded ? b : a;
            ScriptedCancel cancel;
            LocalEventQueue events(100000);
            JobContext context(o, cancel, events, f.work);
            Database db = Database::open(f.work / "pages.sqlite");
            ImageSink sink(context, db, 33, 1000, f.stage, threaded);
            RgbImage block(33, 100, Rgb{10, 20, 30});
            for (int k = 0; k < 10; ++k) {
                // The same buffer is changed between writes, and earlier changes stay. A sink that
                // still read it after write() returned could pick up a later state, and the
                // threaded pictures would differ.
                block.data()[k] = std::uint8_t(k * 20);
                sink.write(block.view());
            }
            sink.flush();
            sink.close();
            for (const auto& row : output_rows(db)) {
                files[i].push_back(read_file(row.name));
                pictures[i].push_back(decode_image(row.name));
            }
            ++i;
        }
        ASSERT_EQ(files[0].size(), 4u);
        ASSERT_EQ(pictures[1].size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_TRUE(pictures[0][k].rgb == pictures[1][k].rgb) << "part " << k + 1;
        }
        if (std::string(format) == "JPEG") {
            EXPECT_TRUE(files[0] == files[1]);
        }
    }
}

TEST(ImageSink, StopWhileAPartFillsLeavesItUnrecorded) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        JobFolders f;
        Options o;
        o.max_height = 100;
        ScriptedCancel cancel(5); // part 1 is full, part 2 holds 20 rows
        LocalEventQueue events(100000);
        JobContext context(o, cancel, events, f.work);
        Database db = Database::open(f.work / "pages.sqlite");
        {
            // 1000 rows are announced while the loop offers at most 600, so the picture is never
            // complete and the stop has to end the run.
            ImageSink sink(context, db, 5, 1000, f.stage, threaded);
            RgbImage block(5, 60, Rgb{1, 2, 3});
            EXPECT_THROW(
                {
                    for (int k = 0; k < 10; ++k) {
                        sink.write(block.view());
                    }
                },
                Cancelled);
            // close() is called on a stopped sink too. Rows and files are looked at only after the
            // sink is gone.
            sink.close();
        }
        // Part 2 never gets a row. Inline, part 1 was encoded when it filled; threaded, the
        // stop may come before its encoding finished, and then it has no row either.
        const auto rows = output_rows(db);
        if (threaded) {
            EXPECT_LE(rows.size(), 1u);
        } else {
            EXPECT_EQ(rows.size(), 1u);
        }
        for (const auto& row : rows) {
            EXPECT_EQ(row.part, 1);
            // A recorded part must be a whole file: a row that points at a half-written picture
            // would fail here.
            EXPECT_EQ(decode_image(row.name).height, 100);
        }
        // At most the file of part 1 and the one begun for part 2.
        EXPECT_LE(list_names(f.stage).size(), 2u);
    }
}
