// The long image against an independent reference: whole pages rasterised by MuPDF, stacked.

#include "base/errors.h"
#include "render/document_job.h"
#include "render/job_result.h"
#include "render/renderer.h"
#include "store/database.h"
#include "support/job_fixture.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Runs the rendering alone, without publishing, so the parts stay in the stage. The context ends
// with this call, but the result carries the database, from which the tests read the parts
// afterwards.
RenderResult render(JobFolders& f, const std::filesystem::path& pdf, const Options& o,
                    CancelSignal& cancel, LocalEventQueue& events) {
    JobContext context(o, cancel, events, f.work);
    return render_document(pdf, f.stage, context);
}

// Settings that force many strips and several parts. The canvas is 400 + 2 * 10 = 420 pixels wide,
// and the part height of 500 is no multiple of the 39 strip rows, so strips and parts do not line
// up by themselves.
Options small_strips() {
    Options o;
    o.width = 400;
    o.padding = 10;
    o.gap = 7;
    o.memory_mb = 1; // 1 MiB / (420 px * 64) = 39 rows per strip
    o.max_height = 500;
    return o;
}

} // namespace

TEST(Renderer, TextAndVectorPagesMatchWholePageRendersExactly) {
    JobFolders f;
    const auto pdf = f.root / "doc.pdf";
    make_pdf(pdf, {{595, 842, PageContent::Text},
                   {612, 792, PageContent::Vector},
                   {300, 200, PageContent::Text}});
    const Options o = small_strips();
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    RenderResult r = render(f, pdf, o, cancel, events);

    const Pixels expected = reference_long_image(pdf, o);
    EXPECT_EQ(r.selected_count, 3);
    EXPECT_EQ(r.canvas_width, 420);
    EXPECT_EQ(r.total_height, expected.height);
    const auto rows = output_rows(r.database);
    ASSERT_EQ(std::int64_t(rows.size()), r.total_parts);
    // At 400 pixels wide the pages are about 566, 518 and 267 rows high. With gaps and padding
    // that makes nearly 1,400 rows, hence three parts.
    ASSERT_GT(rows.size(), 2u);
    // The last part is left out because it holds only the remaining rows. Writing i + 1 < size()
    // also avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(rows[i].height, 500);
        EXPECT_EQ(rows[i].part, int(i + 1));
    }
    const Pixels actual = decode_parts(r.database);
    // The sizes are asserted first, so that a wrong geometry is reported as such and not as a
    // difference in pixels.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // Exact equality, with no tolerance: strips of text and vector pages must join without any
    // visible or invisible seam.
    EXPECT_TRUE(actual.rgb == expected.rgb)
        << "mean difference " << mean_difference(actual, expected);
}

TEST(Renderer, DpiModeCentresNarrowerPagesWithTheOddPixelRight) {
    JobFolders f;
    const auto pdf = f.root / "mixed.pdf";
    make_pdf(pdf, {{595, 842, PageContent::Text}, {420, 595, PageContent::Text}});
    Options o;
    o.sizing = "dpi";
    // PDF units are 1/72 inch, so at 72 DPI one unit is one pixel: the wider page gives 595
    // columns, and 5 of padding on each side make 605.
    o.dpi = 72;
    o.padding = 5;
    o.gap = 3;
    o.memory_mb = 1;
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    RenderResult r = render(f, pdf, o, cancel, events);
    EXPECT_EQ(r.canvas_width, 605);

    const Pixels actual = decode_parts(r.database);
    const Pixels expected = reference_long_image(pdf, o);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_TRUE(actual.rgb == expected.rgb);

    // The A5 page: 185 columns of background in all, 92 on the left and 93 on the right.
    const Rgb bg = parse_colour(o.background);
    // Skips the top padding (5), the first page (842) and the gap (3), then goes 100 rows into the
    // second page.
    const int y = 5 + 842 + 3 + 100;
    const auto px = [&](int x) {
        const auto* p = actual.row(y) + 3 * x;
        return Rgb{p[0], p[1], p[2]};
    };
    // The second page is 420 columns wide and starts at column 92, so its last column is 511. The
    // four probes sit on both sides of each edge, and a shift by a single pixel fails one of them.
    EXPECT_EQ(px(91), bg);
    EXPECT_EQ(px(92), (Rgb{255, 255, 255}));
    EXPECT_EQ(px(92 + 419), (Rgb{255, 255, 255}));
    EXPECT_EQ(px(92 + 420), bg);
}

// Raster images are decoded and resampled per clipped render, and MuPDF clips long straight
// edges to the strip in whole sub-pixel steps, which tilts them by a fraction of a sub-pixel:
// such pages differ from a whole-page render by a fraction of a level on average.
TEST(Renderer, ImagesAndLongStrokesDifferOnlySlightlyAndNoRowShifts) {
    JobFolders f;
    const auto pdf = f.root / "photo.pdf";
    make_pdf(pdf, {{400, 500, PageContent::Photo},
                   {400, 300, PageContent::Photo},
                   {612, 792, PageContent::Diagonals}});
    Options o = small_strips();
    o.memory_mb = 1;
    o.max_height = 0;
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    RenderResult r = render(f, pdf, o, cancel, events);
    const Pixels actual = decode_parts(r.database);
    const Pixels expected = reference_long_image(pdf, o);
    ASSERT_EQ(actual.height, expected.height);
    // The mean is taken over the whole image and could hide one bad row among many good ones,
    // which is why each row is checked as well.
    EXPECT_LT(mean_difference(actual, expected), 0.15);

    // Every row is closest to its own reference row: nothing missing, repeated or shifted.
    const auto row_diff = [&](int y, int ref) {
        // Mean absolute difference per colour value between a rendered row and any chosen
        // reference row, so a row can also be compared with its neighbours.
        double sum = 0;
        for (int i = 0; i < actual.width * 3; ++i) {
            sum += std::abs(int(actual.row(y)[i]) - int(expected.row(ref)[i]));
        }
        return sum / (actual.width * 3);
    };
    // The first and last rows are left out because the comparison needs a reference row above and
    // one below.
    for (int y = 1; y + 1 < actual.height; ++y) {
        const double own = row_diff(y, y);
        EXPECT_LT(own, 1.0) << "row " << y;
        // A row that matches exactly cannot have a closer neighbour. In plain areas such as the
        // gap the neighbours match exactly too, so the strict comparisons would fail there with 0
        // < 0.
        if (own > 0) {
            EXPECT_LT(own, row_diff(y, y - 1)) << "row " << y;
            EXPECT_LT(own, row_diff(y, y + 1)) << "row " << y;
        }
    }
}

TEST(Renderer, StripHeightFollowsTheMemoryBudget) {
    // The budget in MiB is divided by width * 64 bytes and kept between 16 and 512 rows. 256 MiB
    // at 1232 pixels would allow 3404 rows and is capped at 512; 64 MiB at 32768 gives exactly 32;
    // 1 MiB at 32768 gives less than one row and is raised to 16; 1 MiB at 420 gives 39.
    EXPECT_EQ(strip_rows(256, 1232), 512);
    EXPECT_EQ(strip_rows(64, 32768), 32);
    EXPECT_EQ(strip_rows(1, 32768), 16);
    EXPECT_EQ(strip_rows(1, 420), 39);
}

// ---------------------------------------------------------------------------------------------
// Outcomes of whole jobs on awkward input.

namespace {

struct Outcome {
    JobResult result;
    std::vector<std::string> destination; // entries of the output folder besides the stage
};

// Runs a whole job, from reading the source to publishing, with a cancel signal that lets it
// finish. Failures are read from the status in the result, and `destination` shows whether
// anything reached the user's folder.
Outcome run_job(JobFolders& f, const std::filesystem::path& source, const Options& o) {
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    Outcome out;
    out.result = document_job(source, f.output, f.stage, f.work, o, cancel, events, 1);
    for (const auto& name : list_names(f.output)) {
        if (name != f.stage.filename().string()) {
            out.destination.push_back(name);
        }
    }
    return out;
}

} // namespace

namespace {

// A one-page XPS document whose page has the given size in XPS units (1/96 inch).
void write_xps_page(const std::filesystem::path& path, const std::string& width,
                    const std::string& height) {
    // Shared by the three XPS parts below, which must all name the same namespace to be read as
    // one document.
    const std::string ns = "http://schemas.microsoft.com/xps/2005/06";
    // The entries form a chain: the root relationship points to doc.fdseq, that to doc.fdoc, and
    // that to p1.fpage. Renaming one entry means changing the one that refers to it. Width and
    // height are pasted into the page as text, so they must be plain numbers.
    write_zip(
        path,
        {
            {"[Content_Types].xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>)"
             R"(<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>)"
             R"(<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/></Types>)"},
            {"_rels/.rels",
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="R1" Type="http://schemas.microsoft.com/xps/2005/06/fixedrepresentation" Target="/doc.fdseq"/></Relationships>)"},
            {"doc.fdseq", "<FixedDocumentSequence xmlns=\"" + ns +
                              "\"><DocumentReference Source=\"/doc.fdoc\"/>"
                              "</FixedDocumentSequence>"},
            {"doc.fdoc", "<FixedDocument xmlns=\"" + ns +
                             "\"><PageContent Source=\"/p1.fpage\"/></FixedDocument>"},
            {"p1.fpage", "<FixedPage xmlns=\"" + ns + "\" Width=\"" + width + "\" Height=\"" +
                             height + "\"></FixedPage>"},
        });
}

} // namespace

TEST(RendererFailures, GeometryOutsideTheCanvasIsRefusedNotCopied) {
    // A negative margin makes the canvas narrower than the pages: the page would land before
    // the start of each strip row. Records with it are refused on the way in; the renderer
    // refuses it too when it gets one anyway.
    JobFolders f;
    make_pdf(f.root / "a.pdf", {{595, 842}});
    Options o;
    o.width = 300;
    // The canvas becomes 300 + 2 * (-5) = 290 pixels wide, 10 less than the page.
    o.padding = -5;
    ScriptedCancel cancel;
    LocalEventQueue events;
    try {
        render(f, f.root / "a.pdf", o, cancel, events);
        FAIL() << "rendered";
    } catch (const Error& e) {
        // Comparing the text makes sure that this very check refused the page, and not some later
        // error with another cause.
        EXPECT_STREQ(e.what(), "页面位置超出长图范围，无法拼接。");
    }
    // An empty stage shows that the refusal comes before the first part file is created.
    EXPECT_TRUE(list_names(f.stage).empty());
}

TEST(RendererFailures, BadInputGivesAFailedRecordAndNothingInTheDestination) {
    JobFolders f;
    const auto good = f.root / "good.pdf";
    make_pdf(good, {{595, 842}, {595, 842}, {595, 842}});
    const std::string bytes = read_file(good);
    // The first 300 bytes keep the PDF header but lose the end of the file, where the
    // cross-reference data is normally found.
    write_file(f.root / "truncated.pdf", bytes.substr(0, 300));
    write_file(f.root / "garbage.pdf", std::string(5000, '\x17'));
    encrypt_pdf(good, f.root / "locked.pdf", "user-secret", "owner-secret");
    // Very wide and very low: even at 32736 pixels wide this page is only about 327 rows high, so
    // the cases at the width limit stay cheap.
    make_pdf(f.root / "strip.pdf", {{1000, 10, PageContent::Vector}});
    // A page a million units wide and one high: at 300 pixels wide it is 0.0003 pixels high.
    write_xps_page(f.root / "sliver.xps", "1000000", "1");

    // A missing password and a wrong one must lead to the same message.
    const std::string password_message = "文档有密码，请在排版参数中填写正确的文档密码。";
    struct Case {
        const char* name;
        std::string file;
        // Changes the options after the common defaults are set, so each case states only what is
        // special about it.
        std::function<void(Options&)> set;
        JobStatus status;
        std::string error; // empty: any non-empty message
    };
    // good.pdf has three pages, so "5-" selects none and fails, while "2-99" is cut to pages 2 and
    // 3 and succeeds. The limits are tested from both sides with the padding counted twice: 32737
    // + 32 = 32769 fails and 32736 + 32 = 32768 passes.
    const std::vector<Case> cases = {
        {"truncated", "truncated.pdf", [](Options&) {}, JobStatus::Failed, ""},
        {"garbage", "garbage.pdf", [](Options&) {}, JobStatus::Failed, ""},
        {"no password", "locked.pdf", [](Options&) {}, JobStatus::Failed, password_message},
        {"wrong password", "locked.pdf", [](Options& o) { o.password = "nope"; }, JobStatus::Failed,
         password_message},
        {"right password", "locked.pdf", [](Options& o) { o.password = "user-secret"; },
         JobStatus::Success, ""},
        {"range past the end", "good.pdf", [](Options& o) { o.page_range = "5-"; },
         JobStatus::Failed, "文档没有可转换的页面，或页码范围超出文档页数。"},
        {"range partly past the end", "good.pdf", [](Options& o) { o.page_range = "2-99"; },
         JobStatus::Success, ""},
        {"bad range", "good.pdf", [](Options& o) { o.page_range = "0"; }, JobStatus::Failed,
         "页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。"},
        {"canvas 32769", "strip.pdf",
         [](Options& o) {
             o.width = 32737;
             o.padding = 16;
         },
         JobStatus::Failed, "长图总宽度超过 32768 像素，请减小宽度或外边距。"},
        {"page 32769", "strip.pdf",
         [](Options& o) {
             // Without padding the page itself is over the limit, which must give the message
             // about the page size and not the one about the canvas.
             o.width = 32769;
             o.padding = 0;
         },
         JobStatus::Failed, "单页尺寸过大，请降低输出宽度或 DPI。"},
        {"page below one pixel", "sliver.xps", [](Options&) {}, JobStatus::Failed,
         "第 1 页过小，按当前宽度或 DPI 不足 1 像素，无法转换。"},
        {"canvas 32768", "strip.pdf",
         [](Options& o) {
             o.width = 32736;
             o.padding = 16;
         },
         JobStatus::Success, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so a file published by an earlier case cannot be counted in
        // this one.
        JobFolders job;
        Options o;
        o.width = 300;
        c.set(o);
        const Outcome out = run_job(job, f.root / c.file, o);
        EXPECT_EQ(out.result.status, c.status) << out.result.error;
        if (c.status == JobStatus::Failed) {
            EXPECT_FALSE(out.result.error.empty());
            if (!c.error.empty()) {
                EXPECT_EQ(out.result.error, c.error);
            }
            // The method has to be filled in for failed jobs as well, and it follows the type of
            // the source file.
            EXPECT_EQ(out.result.method,
                      c.file.ends_with(".xps") ? "XPS 原始排版" : "PDF 原始排版");
            EXPECT_TRUE(out.destination.empty());
        } else {
            EXPECT_EQ(out.destination.size(), 1u);
        }
        // These extra checks find their case by its name, so renaming the case in the table would
        // silently switch them off. The conversion to std::string makes this a comparison of text
        // and not of pointers.
        if (std::string(c.name) == "range partly past the end") {
            EXPECT_EQ(out.result.pages, 2);
        }
        if (std::string(c.name) == "canvas 32768") {
            EXPECT_EQ(out.result.width, 32768);
        }
    }
}

TEST(RendererStop, CancelDuringRenderingEndsAtTheNextStripAndPublishesNothing) {
    JobFolders f;
    const auto pdf = f.root / "doc.pdf";
    make_pdf(pdf, {{595, 842}, {595, 842}, {595, 842}, {595, 842}});
    Options o = small_strips();

    // Count the stop tests of a full run, then stop half-way through the next one.
    long full_run = 0;
    {
        // The trial run gets folders of its own, so the output folder of the real run is still
        // empty when that one starts.
        JobFolders dry;
        ScriptedCancel counter;
        LocalEventQueue events(100000);
        ASSERT_EQ(document_job(pdf, dry.output, dry.stage, dry.work, o, counter, events).status,
                  JobStatus::Success);
        // The halfway point holds only if both runs ask at the same places, so they must share the
        // document and the options.
        full_run = counter.tests();
    }
    ScriptedCancel cancel(full_run / 2);
    LocalEventQueue events(100000);
    const JobResult result = document_job(pdf, f.output, f.stage, f.work, o, cancel, events);
    EXPECT_EQ(result.status, JobStatus::Cancelled);
    EXPECT_EQ(result.error, "用户停止了当前文档");
    // An equal count means that the job did not ask again after it was told to stop. A higher one
    // would mean that work went on past that point.
    EXPECT_EQ(cancel.tests(), full_run / 2) << "the first test after the stop must end the job";
    EXPECT_EQ(list_names(f.output), std::vector<std::string>{".tessvane-stage"});

    // Listed parts are complete files; the part being filled has no row.
    Database db = Database::open(f.work / "pages.sqlite");
    const auto rows = output_rows(db);
    const auto staged = list_names(f.stage);
    // There may be one file more than there are rows: the part that was being filled when the stop
    // came. Two or more would mean that finished parts were not listed.
    EXPECT_GE(staged.size(), rows.size());
    EXPECT_LE(staged.size(), rows.size() + 1);
    for (const auto& row : rows) {
        // Decoding each listed file and comparing its height shows that a row is written only for
        // a part that is complete.
        const Pixels part = decode_image(row.name);
        EXPECT_EQ(part.height, row.height);
    }
    // A cancelled job must leave its record on disk too, not only return it to the caller.
    const auto record = read_result_file(f.work / "result.json");
    EXPECT_EQ(record.status, JobStatus::Cancelled);
}

TEST(Renderer, ReflowableDocumentsAreLaidOutToThePaperAndFontSize) {
    JobFolders f;
    std::string fb2 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
                      "<body><section>";
    // Enough text to fill more than one page at the default settings. With a single page the
    // comparisons of page counts below would say little.
    for (int i = 0; i < 120; ++i) {
        fb2 += "<p>Paragraph " + std::to_string(i) +
               ": the quick brown fox jumps over the lazy dog, again and again.</p>";
    }
    fb2 += "</section></body></FictionBook>";
    write_file(f.root / "book.fb2", fb2);
    make_pdf(f.root / "fixed.pdf", {{595, 842}, {595, 842}});

    // Runs a full job in folders of its own and returns the page count. The narrow width of 100
    // keeps the images small.
    const auto pages = [&](const std::string& file, const std::function<void(Options&)>& set) {
        JobFolders job;
        Options o;
        o.width = 100;
        set(o);
        ScriptedCancel cancel;
        LocalEventQueue events(100000);
        const JobResult r =
            document_job(f.root / file, job.output, job.stage, job.work, o, cancel, events);
        EXPECT_EQ(r.status, JobStatus::Success) << r.error;
        return r.pages;
    };
    // The default settings give the count that the other layouts are compared with.
    const auto a4 = pages("book.fb2", [](Options&) {});
    EXPECT_GT(a4, 1);
    EXPECT_GT(pages("book.fb2", [](Options& o) { o.page_size = "A5"; }), a4);
    // Turning the paper changes both the line length and the lines per page, so the test asks only
    // for a different count, not for more or fewer pages.
    EXPECT_NE(pages("book.fb2", [](Options& o) { o.landscape = true; }), a4);
    EXPECT_GT(pages("book.fb2", [](Options& o) { o.font_size = 24; }), a4);
    // A PDF has fixed pages, so paper and font size must have no effect: two pages stay two, even
    // with settings that would lay out the book anew.
    EXPECT_EQ(pages("fixed.pdf",
                    [](Options& o) {
                        o.page_size = "A5";
                        o.font_size = 30;
                    }),
              2);
}
