// Drawing strips on the worker pool and compressing PNG parts in blocks and large strips on
// their own, against the sequential switch (TESSVANE_SEQUENTIAL=1), which does everything on one
// thread with one deflate stream: the same pictures, JPEG and WebP files byte for byte, PNG streams
// valid and about as small, images cut by strip edges the same in every run, and a stop at any
// point still publishing nothing.

#include "render/document_job.h"
#include "render/job_result.h"
#include "render/renderer.h"
#include "store/database.h"
#include "support/image_pdf.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Sets TESSVANE_SEQUENTIAL=1 for its lifetime.
class SequentialSwitch {
public:
    SequentialSwitch() {
        if (const char* value = std::getenv(name)) {
            old_ = value;
        }
        ::setenv(name, "1", 1);
    }
    ~SequentialSwitch() {
        if (old_) {
            ::setenv(name, old_->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    SequentialSwitch(const SequentialSwitch&) = delete;
    SequentialSwitch& operator=(const SequentialSwitch&) = delete;

private:
    static constexpr const char* name = "TESSVANE_SEQUENTIAL";
    std::optional<std::string> old_;
};

struct Part {
    std::int64_t height;
    std::string bytes;
    Pixels pixels;
};

std::vector<Part> render_parts(const std::filesystem::path& pdf, const Options& o) {
    JobFolders f;
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    JobContext context(o, cancel, events, f.work);
    RenderResult result = render_document(pdf, f.stage, context);
    std::vector<Part> parts;
    for (const auto& row : output_rows(result.database)) {
        parts.push_back({row.height, read_file(row.name), decode_image(row.name)});
    }
    result.database.close();
    return parts;
}

std::uint32_t be32(const std::string& s, std::size_t at) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// The zlib stream of a PNG file (its IDAT chunks joined), inflated with zlib's checks of the
// header and the Adler-32; returns the number of bytes inflated, or -1.
long long inflate_png(const std::string& file, std::string& header) {
    std::string stream;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = be32(file, at);
        if (file.compare(at + 4, 4, "IDAT") == 0) {
            stream.append(file, at + 8, length);
        }
        at += 12 + length;
    }
    header = stream.substr(0, 2);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return -1;
    }
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<std::uint8_t> out(1 << 20);
    int code = Z_OK;
    while (code == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        code = inflate(&z, Z_NO_FLUSH);
    }
    const long long total = code == Z_STREAM_END && z.avail_in == 0 ? z.total_out : -1;
    inflateEnd(&z);
    return total;
}

// Where two pictures differ, for a failure message.
std::string differences(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) {
        return "sizes differ";
    }
    long pixels = 0;
    int largest = 0;
    int first_row = -1;
    int last_row = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width * 3; x += 3) {
            int here = 0;
            for (int c = 0; c < 3; ++c) {
                here = std::max(here, std::abs(int(a.row(y)[x + c]) - int(b.row(y)[x + c])));
            }
            if (here > 0) {
                ++pixels;
                largest = std::max(largest, here);
                first_row = first_row < 0 ? y : first_row;
                last_row = y;
            }
        }
    }
    return std::to_string(pixels) + " pixels differ, by up to " + std::to_string(largest) +
           ", in rows " + std::to_string(first_row) + " to " + std::to_string(last_row);
}

Pixels render_pixels(const std::filesystem::path& pdf, const Options& o) {
    std::vector<Pixels> pictures;
    for (Part& part : render_parts(pdf, o)) {
        pictures.push_back(std::move(part.pixels));
    }
    return stack(pictures);
}

} // namespace

TEST(ParallelRendering, PicturesMatchTheSequentialPathInEveryFormatAndSplit) {
    TestDir dir;
    const std::vector<PageSpec> text = {{595, 842, PageContent::Text}, {595, 842}, {595, 842}};
    const std::vector<PageSpec> vector = {{612, 792, PageContent::Vector},
                                          {595, 842, PageContent::Diagonals}};
    const std::vector<PageSpec> image = {{595, 842, PageContent::Photo},
                                         {400, 300, PageContent::Photo}};
    const std::vector<PageSpec> mixed = {{595, 842, PageContent::Text},
                                         {612, 792, PageContent::Vector},
                                         {420, 595, PageContent::Photo},
                                         {300, 200, PageContent::Text}};
    for (const auto& [name, pages] : {std::pair{"text", text}, std::pair{"vector", vector},
                                      std::pair{"image", image}, std::pair{"mixed", mixed}}) {
        make_pdf(dir / (std::string(name) + ".pdf"), pages);
    }

    struct Case {
        const char* document;
        const char* format;
        const char* sizing;
        int width;      // or dpi
        int max_height; // 0: no limit
        int memory_mb;  // small: short strips, and JPEG/WebP parts split by memory
        bool split;     // into several parts
    };
    const Case cases[] = {
        {"text", "PNG", "width", 1200, 0, 256, false},
        {"text", "PNG", "width", 400, 500, 1, true},
        {"vector", "PNG", "width", 900, 700, 4, true},
        {"image", "PNG", "width", 640, 0, 1, false},
        // Strips large enough to be compressed on their own, some crossing a part boundary.
        {"mixed", "PNG", "width", 1100, 700, 256, true},
        {"image", "PNG", "width", 1000, 0, 256, false},
        {"mixed", "PNG", "dpi", 72, 800, 1, true},
        {"mixed", "JPEG", "width", 700, 0, 8, true},
        {"vector", "JPEG", "width", 333, 400, 256, true},
        {"mixed", "WebP", "width", 300, 0, 1, true},
        {"image", "WebP", "dpi", 100, 600, 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " " + c.format + " " + c.sizing + " " +
                     std::to_string(c.width) + " max_height " + std::to_string(c.max_height) +
                     " memory " + std::to_string(c.memory_mb));
        Options o;
        o.image_format = c.format;
        o.sizing = c.sizing;
        (std::string(c.sizing) == "dpi" ? o.dpi : o.width) = c.width;
        o.max_height = c.max_height;
        o.memory_mb = c.memory_mb;
        o.padding = 12;
        o.gap = 9;
        o.background = "#f0e0d0";
        const auto pdf = dir / (std::string(c.document) + ".pdf");
        std::vector<Part> sequential;
        {
            SequentialSwitch one_thread;
            sequential = render_parts(pdf, o);
        }
        const std::vector<Part> parallel = render_parts(pdf, o);
        ASSERT_FALSE(sequential.empty());
        EXPECT_EQ(sequential.size() > 1, c.split) << sequential.size() << " parts";
        ASSERT_EQ(parallel.size(), sequential.size());
        std::size_t sequential_bytes = 0;
        std::size_t parallel_bytes = 0;
        for (std::size_t i = 0; i < parallel.size(); ++i) {
            SCOPED_TRACE("part " + std::to_string(i + 1));
            const Part& a = sequential[i];
            const Part& b = parallel[i];
            EXPECT_EQ(b.height, a.height);
            EXPECT_EQ(b.pixels.width, a.pixels.width);
            EXPECT_EQ(b.pixels.height, a.height);
            EXPECT_TRUE(b.pixels.rgb == a.pixels.rgb)
                << "mean difference " << mean_difference(a.pixels, b.pixels);
            if (std::string(c.format) != "PNG") {
                EXPECT_TRUE(a.bytes == b.bytes) << "files differ";
            }
            if (std::string(c.format) == "PNG") {
                std::string header;
                EXPECT_EQ(inflate_png(b.bytes, header),
                          static_cast<long long>(a.height) * (a.pixels.width * 3 + 1));
                EXPECT_EQ(header, "\x78\x9C") << "level 6, default window";
            }
            sequential_bytes += a.bytes.size();
            parallel_bytes += b.bytes.size();
        }
        if (std::string(c.format) == "PNG") {
            EXPECT_LE(parallel_bytes, sequential_bytes * 1.005)
                << "parallel " << parallel_bytes << ", sequential " << sequential_bytes;
        }
    }
}

// An image that crosses the edge between two strips is drawn by both, each needing a different
// part of it, and strips of the same page are drawn at the same time. Whatever the strip that
// gets to an image first, and whatever it leaves in MuPDF's shared cache, the image must come
// out the same: every image below is asked for in two different ways by two neighbouring
// strips (most of it by one and a sliver by the other; whole by one and through a clip by the
// other; large by one and small by the other), and strips of one page run side by side.
TEST(ParallelRendering, ImagesCutByStripsComeOutTheSameInEveryRun) {
    TestDir dir;
    const auto pdf = dir / "images.pdf";
    // At the default width of 1200 pixels a 600 pt page is drawn at 2 pixels per point in
    // strips of 512 rows: a strip edge every 256 pt. Images of 300 x 240 pixels drawn 70 pt
    // wide are halved when decoded, 140 pt wide they are not.
    constexpr int edges = 6;
    ImagePage page{600, 256.0 * (edges + 1), {}};
    int image = 0;
    for (int k = 1; k <= edges; ++k) {
        const double edge = 256.0 * k;
        page.placements.push_back({image++, 20, edge - 0.93 * 56, 70, 56});
        page.placements.push_back({image++, 110, edge - 0.06 * 56, 70, 56});
        page.placements.push_back({image, 200, edge - 100, 70, 56});
        page.placements.push_back({image++, 200, edge + 20, 70, 56, 0.2, 0.7});
        page.placements.push_back({image, 290, edge - 130, 140, 112});
        page.placements.push_back({image++, 290, edge + 10, 70, 56});
    }
    make_image_pdf(pdf, image, 300, 240, {page});

    Options o;
    Pixels sequential;
    {
        SequentialSwitch one_thread;
        sequential = render_pixels(pdf, o);
    }
    ASSERT_EQ(sequential.height, 2 * o.padding + 2 * static_cast<int>(page.height_pt));
    for (int run = 1; run <= 6; ++run) {
        const Pixels parallel = render_pixels(pdf, o);
        EXPECT_TRUE(parallel.rgb == sequential.rgb)
            << "run " << run << ": " << differences(sequential, parallel);
    }
}

TEST(ParallelRendering, AStopAtAnyPointPublishesNothing) {
    JobFolders source;
    const auto pdf = source.root / "doc.pdf";
    make_pdf(pdf, {{595, 842, PageContent::Text},
                   {612, 792, PageContent::Vector},
                   {595, 842, PageContent::Photo},
                   {595, 842, PageContent::Text}});
    Options o;
    o.width = 500;
    o.max_height = 600;
    o.memory_mb = 1; // strips of 32 rows: many stop tests while strips are being drawn

    long full_run = 0;
    {
        JobFolders dry;
        ScriptedCancel counter;
        LocalEventQueue events(100000);
        ASSERT_EQ(document_job(pdf, dry.output, dry.stage, dry.work, o, counter, events).status,
                  JobStatus::Success);
        full_run = counter.tests();
    }
    ASSERT_GT(full_run, 40);
    for (long stop : {1L, 2L, full_run / 5, full_run / 3, full_run / 2, full_run - 1}) {
        SCOPED_TRACE("stop at test " + std::to_string(stop) + " of " + std::to_string(full_run));
        JobFolders f;
        ScriptedCancel cancel(stop);
        LocalEventQueue events(100000);
        const JobResult result = document_job(pdf, f.output, f.stage, f.work, o, cancel, events);
        EXPECT_EQ(result.status, JobStatus::Cancelled);
        EXPECT_EQ(cancel.tests(), stop) << "the first test after the stop must end the job";
        EXPECT_EQ(list_names(f.output), std::vector<std::string>{".tessvane-stage"});
        Database db = Database::open(f.work / "pages.sqlite");
        auto table = db.prepare("SELECT count(*) FROM sqlite_master WHERE name = 'outputs'");
        if (!table.step() || table.column_int(0) == 0) {
            continue; // stopped before rendering began
        }
        for (const auto& row : output_rows(db)) {
            EXPECT_EQ(decode_image(row.name).height, row.height) << row.name;
        }
    }
}
