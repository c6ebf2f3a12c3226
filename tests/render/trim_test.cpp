// Trimming the empty paper: pages cut to their content ("pages"), the last page ending under its
// content ("end"), measured on documents whose content boxes are known, against the untrimmed
// render of the same document.

#include "platform/qt_application.h"
#include "render/renderer.h"
#include "store/database.h"
#include "support/image_pdf.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace tessvane;
using namespace tessvane::test;

namespace {

constexpr int band = 8; // rows of paper kept above and below the content

RenderResult render(JobFolders& f, const std::filesystem::path& source, const Options& o) {
    ScriptedCancel cancel;
    LocalEventQueue events(100000);
    JobContext context(o, cancel, events, f.work);
    return render_document(source, f.stage, context);
}

// Renders `source` with `o` in a fresh set of folders and decodes the parts.
Pixels render_pixels(const std::filesystem::path& source, const Options& o,
                     std::vector<PartRow>* parts = nullptr) {
    JobFolders f;
    RenderResult r = render(f, source, o);
    Pixels pixels = decode_parts(r.database);
    EXPECT_EQ(r.total_height, pixels.height);
    if (parts != nullptr) {
        *parts = output_rows(r.database);
    }
    return pixels;
}

// Rows [first, first + count) of `image`.
Pixels rows_of(const Pixels& image, int first, int count) {
    Pixels out;
    out.width = image.width;
    out.height = count;
    out.rgb.assign(image.row(first), image.row(first) + std::size_t(count) * image.width * 3);
    return out;
}

bool row_is(const Pixels& image, int y, int x0, int x1, Rgb colour) {
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = image.row(y) + 3 * x;
        if (p[0] != colour.r || p[1] != colour.g || p[2] != colour.b) {
            return false;
        }
    }
    return true;
}

const Rgb white{255, 255, 255};

// A 400 × 600 pt page with a filled rectangle from `top` to `bottom` points below its top edge.
ImagePage page_with_box(double top, double bottom) {
    ImagePage page{400, 600, {}};
    page.operators = "0.2 0.4 0.8 rg 100 " + std::to_string(600 - bottom) + " 200 " +
                     std::to_string(bottom - top) + " re f\n";
    return page;
}

ImagePage empty_page() {
    return ImagePage{400, 600, {}};
}

Options options_for(const char* trim) {
    Options o;
    o.width = 600; // 1.5 pixels per point: the pages are 900 rows high
    o.padding = 10;
    o.gap = 7;
    o.memory_mb = 1; // strips of 26 rows, so pages are cut into many strips
    o.max_height = 0;
    o.trim = trim;
    return o;
}

constexpr int page_rows = 900;

// The rows kept of each page, from its first row.
struct Kept {
    int top;
    int height;
};

// The long image the untrimmed render `whole` (pages of page_rows rows) becomes when each page
// keeps only `kept`: its padding, gaps and page rows copied as they are.
Pixels cut(const Pixels& whole, const Options& o, const std::vector<Kept>& kept) {
    std::vector<Pixels> pieces{rows_of(whole, 0, o.padding)};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int page_top = o.padding + static_cast<int>(i) * (page_rows + o.gap);
        pieces.push_back(rows_of(whole, page_top + kept[i].top, kept[i].height));
        if (i + 1 < kept.size()) {
            pieces.push_back(rows_of(whole, page_top + page_rows, o.gap));
        }
    }
    pieces.push_back(rows_of(whole, whole.height - o.padding, o.padding));
    return stack(pieces);
}

} // namespace

// Box at 250–330 pt: rows 375–495. Box at the top edge, 0–40 pt: rows 0–60.
TEST(Trim, PagesAndTheLastPageAreCutToTheirContent) {
    JobFolders f;
    const auto pdf = f.root / "boxes.pdf";
    make_image_pdf(
        pdf, 0, 1, 1,
        {page_with_box(250, 330), page_with_box(0, 40), empty_page(), page_with_box(250, 330)});
    const auto last_empty = f.root / "last_empty.pdf";
    make_image_pdf(last_empty, 0, 1, 1, {page_with_box(250, 330), empty_page()});

    struct Case {
        const char* name;
        std::filesystem::path pdf;
        const char* trim;
        std::vector<Kept> kept;
    };
    const std::vector<Case> cases = {
        {"pages", pdf, "pages", {{375 - band, 120 + 2 * band}, {0, 60 + band}, {0, 1}, {367, 136}}},
        {"end", pdf, "end", {{0, 900}, {0, 900}, {0, 900}, {0, 495 + 7}}},
        {"end on an empty page", last_empty, "end", {{0, 900}, {0, 1}}},
        {"off", pdf, "off", {{0, 900}, {0, 900}, {0, 900}, {0, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels whole = render_pixels(c.pdf, options_for("off"));
        const Options o = options_for(c.trim);
        const Pixels trimmed = render_pixels(c.pdf, o);
        const Pixels expected = cut(whole, o, c.kept);
        ASSERT_EQ(trimmed.width, 620);
        ASSERT_EQ(trimmed.height, expected.height);
        EXPECT_TRUE(trimmed.rgb == expected.rgb)
            << "mean difference " << mean_difference(trimmed, expected);
    }

    // The band is the page's own paper, and the content starts right under it.
    const Pixels trimmed = render_pixels(pdf, options_for("pages"));
    const int box_left = 10 + 150, box_right = 10 + 450;
    for (int y = 10; y < 10 + band; ++y) {
        EXPECT_TRUE(row_is(trimmed, y, 10, 610, white)) << "row " << y;
    }
    EXPECT_FALSE(row_is(trimmed, 10 + band, box_left, box_right, white));
    EXPECT_TRUE(row_is(trimmed, 10 + band + 119, box_left, box_right, Rgb{51, 102, 204}));
    for (int y = 10 + band + 120; y < 10 + 2 * band + 120; ++y) {
        EXPECT_TRUE(row_is(trimmed, y, 10, 610, white)) << "row " << y;
    }
    // The empty page: one row of paper between two gaps.
    const int empty_row = 10 + 136 + 7 + 68 + 7;
    EXPECT_TRUE(row_is(trimmed, empty_row, 10, 610, white));
    EXPECT_TRUE(row_is(trimmed, empty_row - 1, 10, 610, parse_colour(Options{}.background)));
}

// The heights that the parts, the free-space check and the integrity check go by are the
// trimmed ones: 10 + 136 + 7 + 68 + 7 + 1 + 7 + 136 + 10 rows, cut every 100.
TEST(Trim, PartsSplitTheTrimmedHeight) {
    JobFolders f;
    const auto pdf = f.root / "boxes.pdf";
    make_image_pdf(
        pdf, 0, 1, 1,
        {page_with_box(250, 330), page_with_box(0, 40), empty_page(), page_with_box(250, 330)});
    Options o = options_for("pages");
    const Pixels whole = render_pixels(pdf, o);
    o.max_height = 100;
    std::vector<PartRow> parts;
    const Pixels split = render_pixels(pdf, o, &parts);
    ASSERT_EQ(whole.height, 382);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].height, 100);
    EXPECT_EQ(parts[2].height, 100);
    EXPECT_EQ(parts[3].height, 82);
    EXPECT_TRUE(split.rgb == whole.rgb);
}

namespace {

// The first and last rows of `image` in [first, end) with a pixel off the paper, columns
// [x0, x1).
std::optional<std::pair<int, int>> ink_rows(const Pixels& image, int first, int end, int x0,
                                            int x1) {
    std::optional<std::pair<int, int>> rows;
    for (int y = first; y < end; ++y) {
        if (!row_is(image, y, x0, x1, white)) {
            rows = rows ? std::pair{rows->first, y} : std::pair{y, y};
        }
    }
    return rows;
}

} // namespace

// A few typeset lines on an A4 page: the page shrinks to the text, and the text rows are the
// untrimmed page's, shifted.
TEST(Trim, TypesetTextShrinksToItsLines) {
    ensure_qt_application(); // the text is typeset with Qt, as the job's process does
    JobFolders f;
    const auto txt = f.root / "note.txt";
    std::ofstream(txt) << "The first line of a short note.\nA second line, longer than the "
                          "first one.\nThird.\n";
    const Pixels whole = render_pixels(txt, options_for("off"));
    const int page_height = whole.height - 20;
    const auto whole_ink = ink_rows(whole, 10, 10 + page_height, 10, 610);
    ASSERT_TRUE(whole_ink);
    const int ink_top = whole_ink->first - 10, ink_bottom = whole_ink->second - 10 + 1;
    ASSERT_GT(page_height - ink_bottom, 300) << "the note should leave most of the page empty";

    {
        SCOPED_TRACE("pages");
        const Pixels trimmed = render_pixels(txt, options_for("pages"));
        const int height = trimmed.height - 20;
        const auto ink = ink_rows(trimmed, 10, 10 + height, 10, 610);
        ASSERT_TRUE(ink);
        // A band of paper, a little more where the glyphs' boxes reach beyond their ink.
        const int above = ink->first - 10, below = 10 + height - 1 - ink->second;
        EXPECT_GE(above, band);
        EXPECT_LE(above, band + 4);
        EXPECT_GE(below, band);
        EXPECT_LE(below, band + 6);
        EXPECT_EQ(height, ink_bottom - ink_top + above + below);
        const int top = ink_top - above;
        EXPECT_TRUE(rows_of(trimmed, 10, height).rgb == rows_of(whole, 10 + top, height).rgb);
    }
    {
        SCOPED_TRACE("end");
        const Options o = options_for("end");
        const Pixels trimmed = render_pixels(txt, o);
        const int height = trimmed.height - 20;
        const int below = height - ink_bottom;
        EXPECT_GE(below, o.gap);
        EXPECT_LE(below, o.gap + 6);
        EXPECT_TRUE(rows_of(trimmed, 0, 10 + height).rgb == rows_of(whole, 0, 10 + height).rgb);
        EXPECT_TRUE(row_is(trimmed, trimmed.height - 1, 0, 620, parse_colour(o.background)));
    }
}
