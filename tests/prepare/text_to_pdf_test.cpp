// The plain-text typesetter on real files, read back with MuPDF's text extraction.

#include "base/errors.h"
#include "model/paper.h"
#include "platform/process.h"
#include "platform/qt_application.h"
#include "prepare/cjk_fonts.h"
#include "prepare/preparation.h"
#include "render/document_job.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/pdf_text.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCodec>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {

// One typesetting job over a file of the given bytes. Every progress call reaches the event
// queue: the stop test, which runs before each of them, clears the throttle.
class TextJob {
public:
    // The file is written here and not in run(), so a test can still change the options, the
    // target or even the source's contents between building the job and running it. The file name
    // is a parameter because some tests use another name or extension than a.txt.
    explicit TextJob(const std::string& bytes, long stop_at = 0, const std::string& name = "a.txt")
        : cancel(stop_at) {
        ensure_qt_application();
        source = dir / name;
        write_file(source, bytes);
        target = dir / "document.pdf";
    }

    // Runs text_to_pdf and reads the PDF back; throws what text_to_pdf throws.
    std::vector<PdfPage> run() {
        // The context lives only as long as this call, so whatever a test wants to look at
        // afterwards is copied into members before it goes.
        JobContext context(options, cancel, events, dir.path());
        cancel.on_test = [&context](long) { context.last_progress = -1e9; };
        try {
            returned = text_to_pdf(source, target, context);
        } catch (...) {
            // The hook holds a reference to the local context, so it is cleared on both ways out,
            // before that context is destroyed.
            cancel.on_test = nullptr;
            // The method is copied after a failure too, which lets tests check that a failed run
            // left it empty.
            method = context.method;
            throw;
        }
        cancel.on_test = nullptr;
        method = context.method;
        return read_pdf_text(target);
    }

    // The message of the failure, empty when the run succeeded.
    std::string failure() {
        // Only Error is turned into text. An exception of another type that is not derived from it
        // passes through to the test, and an Error with an empty message would look like success.
        try {
            run();
        } catch (const Error& e) {
            return e.what();
        }
        return {};
    }

    TestDir dir;
    Options options;
    ScriptedCancel cancel;
    LocalEventQueue events{1u << 20};
    fs::path source, target, returned;
    std::string method;
};

// Joins the lines in page order. Positions stay relative to each line's own page, so a difference
// of two y values means something only when both lines stand on the same page.
std::vector<PdfLine> all_lines(const std::vector<PdfPage>& pages) {
    std::vector<PdfLine> lines;
    for (const PdfPage& page : pages) {
        lines.insert(lines.end(), page.lines.begin(), page.lines.end());
    }
    return lines;
}

// Qt's PDF names the space glyph of the Noto CJK fonts as a tab (see as_named_in_pdf).
std::string without_spaces(std::string text) {
    std::erase(text, ' ');
    std::erase(text, '\t');
    return text;
}

// The page set-up of the options measured on a PDF writer of the test's own, with the fonts
// arranged as the typesetter arranges them.
class PageSetup {
public:
    // Works out the measures without calling text_to_pdf, so that tests compare the typesetter
    // with an independent calculation. The scratch file only gives the writer something to write
    // to and is not read back.
    PageSetup(const Options& options, const fs::path& scratch)
        : writer_(QString::fromStdString(scratch.string())),
          font_(prepared_family(options), options.font_size) {
        // At 72 dots per inch one device unit is one point, so widths and heights measured here
        // compare directly with the positions read back from the PDF.
        writer_.setResolution(72);
        const auto [w, h] = page_dimensions(options);
        // ExactMatch keeps the size as given; a fuzzy match could replace it with a standard size
        // that is nearly the same.
        writer_.setPageSize(
            QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        const double m = options.margin_mm;
        writer_.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
        // Passing the writer makes the metrics use its resolution instead of the screen's.
        const QFontMetricsF metrics(font_, &writer_);
        font_height = metrics.height();
        // The pitch is at least one point, so the divisions by it stay defined even for a tiny
        // line spacing. A font height of 16 at a spacing of 1.35, for example, gives 21.6.
        line_height = std::max(1.0, font_height * options.line_spacing);
        // The writer's width and height cover the area inside the margins, in whole units, and not
        // the whole sheet.
        text_width = writer_.width();
        text_height = writer_.height();
    }

    // The lines of `text` laid out in one go at the full text width, without their spaces.
    std::vector<std::string> wrap(const QString& text) {
        QTextLayout layout(text, font_, &writer_);
        QTextOption option;
        // Lines break between words where they can, and a word wider than a whole line is split
        // anywhere instead of running past the margin.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // The width has to be set before the next line is created, because it decides how much
        // text this line takes and so where the next one starts.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(text_width);
        }
        layout.endLayout();
        std::vector<std::string> lines;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Start and length count UTF-16 units, as QString::mid does, so the slice is exactly
            // the line's text. Spaces are dropped here and from the text read back, so a space
            // left at a break cannot make two equal lines differ.
            lines.push_back(
                without_spaces(text.mid(line.textStart(), line.textLength()).toStdString()));
        }
        return lines;
    }

    double font_height = 0, line_height = 0, text_width = 0, text_height = 0;

private:
    // Called while font_ is being initialised, so that the application exists and the CJK fonts
    // are arranged before the QFont is built from the family name.
    static QString prepared_family(const Options& options) {
        ensure_qt_application();
        const QString family = QString::fromStdString(options.font_family);
        prepare_cjk_fonts(family);
        return family;
    }

    QPdfWriter writer_;
    QFont font_;
};

// Events of other kinds are drained along with these and dropped, so a test that needs logs as
// well as progress has to drain the queue itself.
std::vector<Event> progress_events(LocalEventQueue& events) {
    std::vector<Event> out;
    for (const Event& e : events.drain(1u << 30)) {
        if (e.kind == EventKind::Progress) {
            out.push_back(e);
        }
    }
    return out;
}

// A name for a number without digits: Qt's shaping gives the digits of the Noto CJK fonts
// glyphs that the PDF's text map cannot name, so they would read back as U+FFFD.
std::string letters(int n) {
    // Gives two letters, for example "ab" for 1 and "bb" for 27. The names repeat after 676
    // numbers, so tests that look a line up by its name must stay below that.
    return {char('a' + n / 26 % 26), char('a' + n % 26)};
}

// Works for 1 to 99: 10 gives "十", 20 gives "二十" because the digit for zero is empty, and 25 gives
// "二十五". Zero gives an empty string, and from 100 on the tens would index past the table.
std::string chinese_number(int n) {
    static const char* const digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out = n >= 20 ? std::string(digits[n / 10]) + "十" : n >= 10 ? "十" : "";
    return out + digits[n % 10];
}

// Covers the basic block of unified ideographs only; the extension blocks and Chinese punctuation
// do not count.
bool is_han(char32_t c) {
    return c >= 0x4E00 && c <= 0x9FFF;
}

const char* const too_small = "纸张可用区域太小，请减小页边距或字号。";

} // namespace

// The two-line file supplies the first line's position and the pitch that all the other files are
// measured against. The last of them mixes kinds: CR LF ends "a" and the lone CR after it ends an
// empty line, so it must match "a\n\nb".
TEST(TextToPdf, LineEndsOfEveryKindGiveTheSameLines) {
    TextJob plain("a\nb");
    const std::vector<PdfLine> one = all_lines(plain.run());
    ASSERT_EQ(one.size(), 2u);
    const double pitch = one[1].y - one[0].y;
    ASSERT_GT(pitch, 0);

    // "a", a blank line, "b": the blank takes one pitch; a final line end adds nothing.
    const std::vector<std::string> files = {"a\n\nb",         "a\n\nb\n", "a\r\n\r\nb",
                                            "a\r\n\r\nb\r\n", "a\r\rb\r", "a\r\n\rb\n"};
    for (const std::string& bytes : files) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        TextJob job(bytes);
        const std::vector<PdfPage> pages = job.run();
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].lines.size(), 2u);
        EXPECT_EQ(pages[0].lines[0].text(), "a");
        EXPECT_EQ(pages[0].lines[1].text(), "b");
        EXPECT_DOUBLE_EQ(pages[0].lines[0].y, one[0].y);
        // The blank line leaves no text in the PDF, so it shows only as a gap of two pitches
        // between the lines around it.
        EXPECT_NEAR(pages[0].lines[1].y - pages[0].lines[0].y, 2 * pitch, 0.01);
    }
}

TEST(TextToPdf, EmptyFilesGiveOneEmptyPage) {
    // Besides the file without bytes, these hold nothing but a byte order mark, of UTF-8 or of
    // little-endian UTF-16. The mark must be consumed and not typeset as a character.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"", "auto"},
        {"\xEF\xBB\xBF", "auto"},
        {"\xFF\xFE", "auto"},
        {"\xEF\xBB\xBF", "utf-8-sig"},
    };
    for (const auto& [bytes, encoding] : files) {
        SCOPED_TRACE(testing::PrintToString(bytes) + " " + encoding);
        TextJob job(bytes);
        job.options.encoding = encoding;
        const std::vector<PdfPage> pages = job.run();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(pages[0].lines.empty());
    }
}

TEST(TextToPdf, NulCharactersNeverReachThePdf) {
    // The length is given because a string built from the bare literal would end at the first NUL.
    // The visible text has 11 characters, and the twelfth is the literal's own closing NUL, so the
    // last line ends in a NUL as well.
    TextJob job(std::string("ab\0cd\0\0\n\0\nx", 12));
    job.options.encoding = "utf-8-sig"; // detection would take the NULs for UTF-16
    const std::vector<PdfPage> pages = job.run();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].lines.size(), 2u);
    EXPECT_EQ(pages[0].lines[0].text(), "abcd");
    EXPECT_EQ(pages[0].lines[1].text(), "x");
    // The line that held only a NUL is a blank line between them.
    TextJob reference("abcd\n\nx");
    reference.options.encoding = "utf-8-sig";
    const std::vector<PdfPage> expected = reference.run();
    EXPECT_DOUBLE_EQ(pages[0].lines[1].y, expected[0].lines[1].y);
}

TEST(TextToPdf, TabsAdvanceToMultiplesOfFourSpaces) {
    // Per prefix: the prefix with a tab before "X", and the prefix directly before "X". Stops
    // far from the line start show any drift of the stop distance.
    const std::vector<std::string> prefixes = {
        "", "a", "abc", "abcdefghij", "中文", "tab\tseparated\tcolumns\tof\tone\trow\t"};
    std::string bytes = "X\n    X\n";
    for (const std::string& prefix : prefixes) {
        bytes += prefix + "\tX\n" + prefix + "X\n";
    }
    // The width of a space differs between these fonts, so a stop distance fixed for one of them
    // would fail with another.
    for (const char* family : {"Microsoft YaHei", "DejaVu Sans", "DejaVu Sans Mono"}) {
        SCOPED_TRACE(family);
        TextJob job(bytes);
        job.options.font_family = family;
        const std::vector<PdfLine> lines = all_lines(job.run());
        ASSERT_EQ(lines.size(), 2 + 2 * prefixes.size());
        const auto x_of_x = [](const PdfLine& line) {
            EXPECT_EQ(line.glyphs.back().c, U'X');
            return line.glyphs.back().x;
        };
        const double left = x_of_x(lines[0]);
        const double stop = x_of_x(lines[1]) - left; // four spaces
        ASSERT_GT(stop, 0);
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            SCOPED_TRACE(prefixes[i]);
            const double width = x_of_x(lines[3 + 2 * i]) - left;
            // A tab goes to the first stop beyond the text and moves on even when the text already
            // ends on a stop. With stops every 16 points, a prefix 25 wide puts the X at 32, and
            // an empty prefix puts it at 16.
            const double expected = (std::floor(width / stop) + 1) * stop;
            EXPECT_NEAR(x_of_x(lines[2 + 2 * i]) - left, expected, 0.01);
        }
    }
}

TEST(TextToPdf, LongLineWrapsAsOneParagraphAcrossPieces) {
    // 20,000 characters without a line end: words of 1 to 11 letters, and one word far wider
    // than a line that runs across the second cut at 16,384.
    std::string line;
    std::uint32_t seed = 7;
    while (line.size() < 20000) {
        // No step before this adds more than 12 characters, so the size cannot jump over this
        // range of 100, and adding the long word leaves it at once. The word therefore occurs
        // exactly once and covers position 16,384.
        if (line.size() >= 15900 && line.size() < 16000) {
            line += std::string(1200, 'W') + ' ';
            continue;
        }
        // A fixed seed and unsigned arithmetic that wraps around give the same words on each run
        // and platform, so a failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        const int length = 1 + static_cast<int>((seed >> 16) % 11);
        for (int i = 0; i < length; ++i) {
            line += static_cast<char>('a' + (seed >> (i + 3)) % 26);
        }
        line += ' ';
    }
    // The loop may overshoot by a few characters, and the cut brings the line to exactly 20,000,
    // possibly in the middle of its last word.
    line.resize(20000);
    TextJob job(line + "\ntail");
    const std::vector<PdfPage> pages = job.run();
    EXPECT_GT(pages.size(), 3u);

    PageSetup setup(job.options, job.dir / "scratch.pdf");
    // The reference lays out the whole line at once. If the typesetter broke a line at a cut
    // between pieces, or lost text there, the lists would differ from that line on.
    std::vector<std::string> expected = setup.wrap(QString::fromStdString(line));
    expected.push_back("tail");
    std::vector<std::string> actual;
    for (const PdfLine& l : all_lines(pages)) {
        actual.push_back(without_spaces(l.text()));
    }
    EXPECT_EQ(actual, expected);
}

TEST(TextToPdf, PagesBreakWhenTheFontHeightNoLongerFits) {
    // A line spacing at which the last line of a page fits by its font height but not by a full
    // pitch, so the two rules give different page lengths.
    TextJob job("");
    int per_page = 0;
    double pitch = 0;
    // Which spacing separates the two rules depends on the metrics of the installed font, so it is
    // searched for and not fixed. After the loop the job's options still hold the spacing that was
    // found, since the last step changes only the loop variable.
    for (double spacing = 2.0; spacing > 1.0 && per_page == 0; spacing -= 0.05) {
        job.options.line_spacing = spacing;
        PageSetup setup(job.options, job.dir / "scratch.pdf");
        // The last of n lines needs only its font height, so n lines fit when (n - 1) pitches plus
        // one font height fit. With a height of 110, a font height of 16 and a pitch of 30 that
        // gives 4 lines, where counting full pitches gives 3.
        const int by_font = static_cast<int>(std::floor((setup.text_height - setup.font_height) /
                                                        setup.line_height)) +
                            1;
        if (by_font != static_cast<int>(std::floor(setup.text_height / setup.line_height))) {
            per_page = by_font;
            pitch = setup.line_height;
        }
    }
    ASSERT_GT(per_page, 0);

    std::string bytes;
    // Two full pages and three lines more, so the test sees two page breaks and a last page that
    // is only partly filled.
    for (int i = 0; i < 2 * per_page + 3; ++i) {
        bytes += "line-" + letters(i) + "\n";
    }
    // The job was built on an empty file because the number of lines was not known yet; the real
    // text replaces it before the only run.
    write_file(job.source, bytes);
    const std::vector<PdfPage> pages = job.run();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].lines.size(), std::size_t(per_page));
    EXPECT_EQ(pages[1].lines.size(), std::size_t(per_page));
    EXPECT_EQ(pages[2].lines.size(), 3u);
    EXPECT_EQ(pages[1].lines[0].text(), "line-" + letters(per_page));
    EXPECT_DOUBLE_EQ(pages[1].lines[0].y, pages[0].lines[0].y);
    EXPECT_NEAR(pages[0].lines.back().y - pages[0].lines[0].y, (per_page - 1) * pitch, 0.01);

    // A full page whose last line ends with a line end: no blank line, so no second page.
    TextJob full(bytes.substr(0, bytes.find("line-" + letters(per_page))));
    full.options = job.options;
    const std::vector<PdfPage> one = full.run();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].lines.size(), std::size_t(per_page));
}

TEST(TextToPdf, ReportsEncodingProgressAndMethod) {
    std::string bytes;
    for (int i = 0; i < 400; ++i) {
        bytes += "row " + std::to_string(i) + " of a plain log file\n";
    }
    TextJob job(bytes, 0, "server.log");
    job.options.page_size = "A5";
    job.options.landscape = true;
    const std::vector<PdfPage> pages = job.run();
    EXPECT_EQ(job.returned, job.target);
    EXPECT_EQ(job.method, "文本排版 / utf-8");
    ASSERT_GT(pages.size(), 2u);
    // Landscape swaps the sides of A5, so the 210 mm side is the width: 595.3 by 419.5 points
    // before rounding.
    EXPECT_NEAR(pages[0].width, 210 * 72 / 25.4, 0.5); // whole points
    EXPECT_NEAR(pages[0].height, 148 * 72 / 25.4, 0.5);

    std::vector<std::string> logs;
    std::vector<Event> progress;
    for (const Event& e : job.events.drain(1u << 30)) {
        if (e.kind == EventKind::Log) {
            logs.push_back(e.level + " " + e.text);
        } else if (e.kind == EventKind::Progress) {
            progress.push_back(e);
        }
    }
    EXPECT_EQ(logs, std::vector<std::string>{"INFO 文本编码：utf-8；按 A5 排版"});
    ASSERT_EQ(progress.size(), 400u); // one per line read
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].fraction, progress[i - 1].fraction);
    }
    EXPECT_GT(progress.front().fraction, 0.0);
    // In ASCII with LF line ends each character is one byte, so the characters read reach the file
    // size and the fraction ends at its full 0.18.
    EXPECT_DOUBLE_EQ(progress.back().fraction, 0.18);
    EXPECT_EQ(progress.front().text, "文本排版 · 第 1 页");
    EXPECT_EQ(progress.back().text, "文本排版 · 第 " + std::to_string(pages.size()) + " 页");
}

TEST(TextToPdf, ProgressCountsCharactersAgainstTheFileSize) {
    // Characters read (a line end of any kind counted once) over bytes in the file.
    struct Case {
        const char* name;
        std::string bytes;
        const char* encoding;
        double fraction;
    };
    // The first file has 6 bytes, two of them the mark, and 2 characters, which gives 0.06. The
    // second has 10 bytes but 8 characters, as each CR LF counts once, which gives 0.144. The
    // first literal is split after the mark because the hex escape would otherwise take the "a" as
    // one more digit.
    const Case cases[] = {
        {"utf-16 with a mark",
         std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         "auto", 2.0 / 6 * 0.18},
        {"cp1252 with CR LF", "one\r\ntwo\r\n", "cp1252", 8.0 / 10 * 0.18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextJob job(c.bytes);
        job.options.encoding = c.encoding;
        job.run();
        const std::vector<Event> events = progress_events(job.events);
        ASSERT_FALSE(events.empty());
        EXPECT_NEAR(events.back().fraction, c.fraction, 1e-12);
    }
}

TEST(TextToPdf, DecodingErrorNearTheEndFailsAfterPagesWereWritten) {
    std::string bytes;
    // About 1.5 MB of valid text comes first, so many pages are finished before the decoder meets
    // the bad byte. This shows that the file is decoded while it is typeset and not checked as a
    // whole beforehand.
    while (bytes.size() < 1500000) {
        bytes += "an ordinary line of ASCII text that is valid in every encoding\n";
    }
    bytes += "bad byte \x80 here\n";
    for (int i = 0; i < 100; ++i) {
        bytes += "after the error\n";
    }
    TextJob job(bytes);
    // Naming the encoding keeps detection from choosing another one in which the byte 0x80 is
    // valid; in gb18030 it starts no character.
    job.options.encoding = "gb18030";
    EXPECT_EQ(job.failure(), "文本不是有效的 gb18030 编码，请手动选择编码后重试。");
    EXPECT_EQ(job.method, "");
    // The painter was ended on the way out: the pages so far form a complete PDF.
    const std::vector<PdfPage> written = read_pdf_text(job.target);
    EXPECT_GT(written.size(), 100u);
    const std::vector<Event> progress = progress_events(job.events);
    ASSERT_FALSE(progress.empty());
    // The last page announced is also the last one in the file, so progress neither ran ahead of
    // the written pages nor fell behind them.
    EXPECT_EQ(progress.back().text, "文本排版 · 第 " + std::to_string(written.size()) + " 页");
}

TEST(TextToPdf, PaperTooSmallForTheText) {
    struct Case {
        const char* name;
        double margin_mm;
        int font_size;
        double line_spacing;
    };
    // The cases reach the same message by different ways: too little width, no area at all, a huge
    // font, and an ordinary font whose line spacing alone makes the pitch too large.
    const Case cases[] = {
        {"27 points wide", 100, 12, 1.35},
        {"margins wider than the paper", 200, 12, 1.35},
        {"font taller than half the page", 15, 300, 1.35},
        {"pitch taller than half the page", 15, 12, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextJob job("text\n");
        job.options.margin_mm = c.margin_mm;
        job.options.font_size = c.font_size;
        job.options.line_spacing = c.line_spacing;
        EXPECT_EQ(job.failure(), too_small);
        EXPECT_EQ(job.method, "");
    }
    // The smallest area that still works: two pitches high.
    TextJob fits("text\n");
    fits.options.font_size = 150;
    PageSetup setup(fits.options, fits.dir / "scratch.pdf");
    // Confirms that this font size still leaves room for two pitches with the fonts installed
    // here; if it did not, the run below would fail for a reason that has nothing to do with the
    // typesetter.
    ASSERT_GE(setup.text_height, 2 * setup.line_height);
    EXPECT_EQ(fits.run().size(), 1u);
}

TEST(TextToPdf, UnwritableTargetsFailWithTheirMessages) {
    TextJob missing("text\n");
    missing.target = missing.dir / "no such folder" / "document.pdf";
    EXPECT_EQ(missing.failure(), "无法创建文本排版文件，请检查临时目录空间。");
    EXPECT_EQ(missing.method, "");

    // Skipping leaves the test at this point, so the check of the missing folder above has run on
    // each platform.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to simulate a full disk";
    }
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes += "line " + std::to_string(i) + " of a document on a full disk\n";
    }
    TextJob full(bytes);
    // This Linux device can be opened but refuses each write for lack of space. The failure
    // therefore comes while pages are written and not on creation, and has to give the other
    // message.
    full.target = "/dev/full";
    EXPECT_EQ(full.failure(), "文本分页写入失败，可能是磁盘空间不足。");
    EXPECT_EQ(full.method, "");
}

TEST(TextToPdf, StopIsTestedBeforeEveryLine) {
    // One piece of many visual lines: test 1 is before the piece, tests 2 to 9 pass before lines
    // 1 to 8, test 10 stops.
    std::string paragraph;
    // The text stays below the 16,384 characters at which a line is cut into pieces. A second
    // piece would add a test of its own and upset the count.
    while (paragraph.size() < 8000) {
        paragraph += "words in one long paragraph ";
    }
    TextJob job(paragraph, 10);
    EXPECT_THROW(job.run(), Cancelled);
    EXPECT_EQ(job.method, "");
    EXPECT_EQ(job.cancel.tests(), 10);
    // A stop has to leave a readable PDF behind, as a decoding error does, holding the lines drawn
    // before it.
    const std::vector<PdfPage> pages = read_pdf_text(job.target);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines.size(), 8u);
}

TEST(TextToPdf, ChineseTextGetsCjkGlyphsWhateverTheFamily) {
    struct Case {
        const char* family;
        const char* latin_font; // part of the embedded font's name
        const char* han_font;
        const char* cjk_family; // the installed family behind han_font
    };
    // Sans, serif and monospaced families are each paired with the CJK font of the same style, and
    // the Chinese name of a family must act like its English one. Times New Roman has no font name
    // to expect, so its entry is empty.
    const Case cases[] = {
        {"Microsoft YaHei", "NotoSansCJKsc", "NotoSansCJKsc", "Noto Sans CJK SC"},
        {"微软雅黑", "NotoSansCJKsc", "NotoSansCJKsc", "Noto Sans CJK SC"},
        {"SimSun", "NotoSerifCJKsc", "NotoSerifCJKsc", "Noto Serif CJK SC"},
        {"宋体", "NotoSerifCJKsc", "NotoSerifCJKsc", "Noto Serif CJK SC"},
        {"DejaVu Serif", "DejaVuSerif", "NotoSansCJKsc", "Noto Sans CJK SC"},
        {"DejaVu Sans Mono", "DejaVuSansMono", "NotoSansMonoCJKsc", "Noto Sans Mono CJK SC"},
        {"Times New Roman", "", "NotoSansCJKsc", "Noto Sans CJK SC"},
    };
    const std::string text = "Plain中文排版测试，繁體與简体。";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        TextJob job(text + "\n");
        job.options.font_family = c.family;
        const std::vector<PdfPage> pages = job.run();
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].lines.size(), 1u);
        EXPECT_EQ(pages[0].lines[0].text(), as_named_in_pdf(text, c.cjk_family));
        for (const PdfGlyph& g : pages[0].lines[0].glyphs) {
            // The second range holds the CJK and Kangxi radicals, and a glyph read back as one of
            // them has to come from the Han font too.
            if (is_han(g.c) || (g.c >= 0x2E80 && g.c <= 0x2FDF)) {
                EXPECT_NE(g.font.find(c.han_font), std::string::npos) << g.font;
            } else if (g.c >= 'A' && g.c <= 'z') {
                // An empty name is found in any string, so for Times New Roman this check always
                // passes and the one below decides.
                EXPECT_NE(g.font.find(c.latin_font), std::string::npos) << g.font;
                if (*c.latin_font == '\0') {
                    // A missing Latin family keeps the font it resolves to for Latin text.
                    EXPECT_EQ(g.font.find("CJK"), std::string::npos) << g.font;
                }
            }
        }
    }
}

namespace {

// The batch tool's result lines of documents (those naming a source).
std::vector<nlohmann::ordered_json> document_results(const ToolRun& run) {
    std::vector<nlohmann::ordered_json> results;
    for (const auto& line : run.lines) {
        if (line.contains("source")) {
            results.push_back(line);
        }
    }
    return results;
}

ToolRun run_batch_tool(const TestDir& dir, const std::vector<std::string>& args) {
    Process process = start_tool(tool_environment(dir), args, dir / "tool.log");
    return finish_tool(process, dir / "tool.log");
}

} // namespace

TEST(TextToPdf, BatchToolTurnsChineseTextIntoLongImages) {
    ensure_qt_application();
    TestDir dir;
    std::string lines;
    for (int i = 1; i <= 80; ++i) {
        // The numbers are written in Chinese because digits would not read back from the PDF,
        // which is compared with this text further down.
        lines += "第" + chinese_number(i) + "行：纯文本排版为长图，中文字符不应显示为方框。\n";
    }
    const QByteArray gb18030 =
        QTextCodec::codecForName("GB18030")->fromUnicode(QString::fromStdString(lines));
    // The same text as UTF-8 has other bytes. Since no encoding is passed to the tool, "gb18030"
    // in the method below can only come from detection.
    ASSERT_NE(gb18030.toStdString(), lines);
    const fs::path txt = dir / "说明.txt";
    const fs::path md = dir / "笔记.md";
    write_file(txt, gb18030.toStdString());
    const std::string markdown = "# 标题\n\n- 第一项：中文\n- 第二项：English 混排\n";
    write_file(md, markdown);

    const ToolRun run =
        run_batch_tool(dir, {"--options", R"({"width": 600, "report": false})", "--output",
                             (dir / "out").string(), txt.string(), md.string()});
    ASSERT_EQ(run.exit_code, 0) << run.text;
    const auto results = document_results(run);
    ASSERT_EQ(results.size(), 2u) << run.text;
    std::map<std::string, nlohmann::ordered_json> by_source;
    for (const auto& r : results) {
        // Results are looked up by source path, so the test does not depend on the order in which
        // the tool finishes its documents.
        by_source[r["source"].get<std::string>()] = r;
    }
    const nlohmann::ordered_json& from_txt = by_source[txt.string()];
    const nlohmann::ordered_json& from_md = by_source[md.string()];
    EXPECT_EQ(from_txt["status"], "success") << run.text;
    EXPECT_EQ(from_txt["method"], "文本排版 / gb18030");
    EXPECT_EQ(from_md["status"], "success") << run.text;
    EXPECT_EQ(from_md["method"], "文本排版 / utf-8");
    EXPECT_GT(from_txt["pages"].get<int>(), 1);
    const Pixels image = decode_image(dir / "out" / "说明.png");
    EXPECT_EQ(image.width, 632);
    EXPECT_EQ(image.height, from_txt["height"].get<int>());
    EXPECT_TRUE(fs::exists(dir / "out" / "笔记.png"));

    // The PDF the job typeset from the same files, made again in-process.
    const std::vector<std::pair<fs::path, std::string>> sources = {{txt, lines}, {md, markdown}};
    for (const auto& [source, text] : sources) {
        SCOPED_TRACE(source.string());
        TextJob job(read_file(source), 0, source.filename().string());
        const std::vector<PdfPage> pages = job.run();
        std::string expected = text;
        std::erase(expected, '\r');
        // Blank lines leave no text in the PDF, so each run of line ends shrinks to one. The loop
        // repeats because one replacement can leave another pair behind it.
        while (expected.find("\n\n") != std::string::npos) {
            expected.replace(expected.find("\n\n"), 2, "\n");
        }
        // The text read back has no line end after its last line, so the final one of the source
        // goes as well.
        expected.pop_back();
        EXPECT_EQ(pdf_plain_text(pages), as_named_in_pdf(expected, "Noto Sans CJK SC"));
        int han = 0;
        for (const PdfLine& line : all_lines(pages)) {
            for (const PdfGlyph& g : line.glyphs) {
                if (is_han(g.c)) {
                    ++han;
                    EXPECT_NE(g.font.find("CJK"), std::string::npos) << g.font;
                }
            }
        }
        // Without this count the font check above would pass unnoticed if no Han character came
        // back at all.
        EXPECT_GT(han, 0);
    }
}
