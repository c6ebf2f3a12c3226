// The rules of a run's display: percentage and its rounding, the clock, the detail and counts
// lines, and a log line's HTML.

#include "ui/run_rules.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace tessvane {
namespace {

// Builds a state with just the fields the percentage depends on; the counters and the current text
// keep their defaults for a test to fill in.
BatchState state(Phase phase, std::int64_t total, std::int64_t done, double fraction = 0) {
    BatchState s;
    s.phase = phase;
    s.total = total;
    s.done = done;
    s.fraction = fraction;
    return s;
}

TEST(RunRules, PercentageByPhase) {
    struct Case {
        BatchState state;
        double percent;
    };
    // While documents are processed the value is (done + fraction) / total: (1 + 0.5) / 4 gives
    // 37.5. Preparing and Scanning stay at 0 whatever the counters say, and a total of 0 gives 0
    // instead of a division by zero. In the row with 2 done of 2 and a fraction of 0.9 the formula
    // would reach 145, so it is capped. Finished is 100 even with 3 of 5 done, while Stopped and
    // Failed keep the share they reached.
    const Case cases[] = {
        {state(Phase::Preparing, 4, 1, 0.5), 0.0},
        {state(Phase::Scanning, 4, 1, 0.5), 0.0},
        {state(Phase::Processing, 0, 0), 0.0},
        {state(Phase::Processing, 4, 1, 0.5), 37.5},
        {state(Phase::Stopping, 4, 1, 0.5), 37.5},
        {state(Phase::Stopped, 3, 1), 100.0 / 3},
        {state(Phase::Failed, 4, 2), 50.0},
        {state(Phase::Processing, 2, 2, 0.9), 100.0}, // never above 100
        {state(Phase::Finished, 5, 3), 100.0},
        {state(Phase::Finished, 0, 0), 100.0},
        {state(Phase::NoDocuments, 0, 0), 0.0},
    };
    for (const Case& c : cases) {
        // The comparison tolerates a few units in the last place, so 100.0 / 3 matches whichever
        // way the division and multiplication are ordered.
        EXPECT_DOUBLE_EQ(ui::progress_percent(c.state), c.percent) << phase_text(c.state.phase);
    }
}

TEST(RunRules, BarValueRoundsTiesToEvenAndTextHasOneDecimal) {
    // The bar counts tenths of a percent, 0 to 1000. 12.25 and 12.75 are exact in binary, so 122.5
    // and 127.5 are true ties: they go to the even neighbours 122 and 128, where rounding halves
    // up would give 123 for the first.
    EXPECT_EQ(ui::progress_value(12.25), 122);
    EXPECT_EQ(ui::progress_value(12.75), 128);
    EXPECT_EQ(ui::progress_value(100.0 / 3), 333);
    EXPECT_EQ(ui::progress_value(100.0), 1000);
    EXPECT_EQ(ui::percent_text(100.0 / 3), QStringLiteral("33.3%"));
    EXPECT_EQ(ui::percent_text(0.0), QStringLiteral("0.0%"));
    EXPECT_EQ(ui::percent_text(100.0), QStringLiteral("100.0%"));
}

TEST(RunRules, DetailAndCountsLines) {
    EXPECT_EQ(ui::clock_text(0), QStringLiteral("00:00"));
    // Part seconds are cut off, not rounded, so 59.9 does not show a minute too early.
    EXPECT_EQ(ui::clock_text(59.9), QStringLiteral("00:59"));
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5.
    EXPECT_EQ(ui::clock_text(3725), QStringLiteral("62:05"));
    EXPECT_EQ(ui::clock_text(6000), QStringLiteral("100:00"));

    BatchState s = state(Phase::Processing, 1234567, 12345);
    // The current text already contains the separator dot; it is appended as it stands, after the
    // count and the clock.
    s.current = "报告.pdf · 第 3/10 页";
    EXPECT_EQ(ui::detail_text(s, 3725.4),
              QStringLiteral("12,345/1,234,567 个 · 62:05 · 报告.pdf · 第 3/10 页"));
    s.success = 1000;
    s.failed = 7;
    s.images = 1234567;
    EXPECT_EQ(ui::counts_text(s), QStringLiteral("成功 1,000 · 失败 7 · 输出 1,234,567 张"));
}

TEST(RunRules, LogLineIsEscapedAndColouredByLevel) {
    // The message holds the characters that HTML treats specially, both kinds of quote and a line
    // break. The break becomes a space, which keeps one message on one line of the log.
    EXPECT_EQ(ui::log_line_html(QStringLiteral("a<b> & \"c\" 'd'\nnext"), QStringLiteral("INFO"),
                                QStringLiteral("09:08:07")),
              QStringLiteral("<span style=\"color:#8497b1\">09:08:07</span> <span "
                             "style=\"color:#dce5f2\">a&lt;b&gt; &amp; &quot;c&quot; &#x27;d&#x27; "
                             "next</span>"));
    struct Case {
        const char* level;
        const char* colour;
    };
    // DEBUG has no colour of its own and gets the one of INFO. The text searched for includes the
    // message x, so the colour of the time span in front cannot satisfy the check.
    for (const Case& c : {Case{"ERROR", "#ff9fa8"}, Case{"WARN", "#ffd58a"},
                          Case{"INFO", "#dce5f2"}, Case{"DEBUG", "#dce5f2"}}) {
        EXPECT_TRUE(ui::log_line_html(QStringLiteral("x"), QString::fromLatin1(c.level),
                                      QStringLiteral("00:00:00"))
                        .contains(QStringLiteral("color:%1\">x</span>").arg(c.colour)))
            << c.level;
    }
}

// A line that names a written file links its folder and its file; an image line adds a preview
// link. Without the tags the line reads as the message (plus the preview link's text).
TEST(RunRules, LogLinesLinkTheFilesTheyName) {
    struct Case {
        QString message;
        std::vector<std::pair<QString, QString>> links; // address, text
    };
    const QString preview = QStringLiteral("预览");
    // Addresses and texts are listed as they stand in the HTML source, hence &amp; inside an
    // address where a space is %20. The folder's text ends in a slash but its address does not,
    // except for the root. A report line gets two links and no preview. The last four messages get
    // none: a relative path, an empty path, a line of another kind, and one where the saving words
    // do not open the line.
    const std::vector<Case> cases = {
        {QStringLiteral("保存：/out/a b/x.png"),
         {{"file:///out/a%20b", "/out/a b/"},
          {"file:///out/a%20b/x.png", "x.png"},
          {"preview:/out/a%20b/x.png", preview}}},
        {QStringLiteral("保存：/out/报告 & <1>.webp"),
         {{"file:///out", "/out/"},
          {"file:///out/%E6%8A%A5%E5%91%8A%20&amp;%20%3C1%3E.webp", "报告 &amp; &lt;1&gt;.webp"},
          {"preview:/out/%E6%8A%A5%E5%91%8A%20&amp;%20%3C1%3E.webp", preview}}},
        {QStringLiteral("保存：/top.png"),
         {{"file:///", "/"}, {"file:///top.png", "top.png"}, {"preview:/top.png", preview}}},
        {QStringLiteral("报告已保存：/out/转换报告.csv"),
         {{"file:///out", "/out/"},
          {"file:///out/%E8%BD%AC%E6%8D%A2%E6%8A%A5%E5%91%8A.csv", "转换报告.csv"}}},
        {QStringLiteral("保存：relative/x.png"), {}},
        {QStringLiteral("保存："), {}},
        {QStringLiteral("完成：a.pdf → 1 张，1 页，0.4 秒"), {}},
        {QStringLiteral("失败：/in/a.pdf · 保存：/out/x.png"), {}},
    };
    // Captures address and text without decoding entities. Stopping at the next quote or angle
    // bracket works because both are escaped inside the values.
    const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>([^<]*)</a>"));
    const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QString html =
            ui::log_line_html(c.message, QStringLiteral("INFO"), QStringLiteral("12:00:00"));
        std::vector<std::pair<QString, QString>> links;
        for (auto it = anchor.globalMatch(html); it.hasNext();) {
            const auto match = it.next();
            links.emplace_back(match.captured(1), match.captured(2));
        }
        EXPECT_EQ(links, c.links);
        // The document parses the HTML as a text view would, so this catches escaping that is
        // missing or applied twice.
        QTextDocument plain;
        plain.setHtml(html);
        // Three links mark an image line in the table above, the one kind whose visible text grows
        // by the preview word.
        EXPECT_EQ(plain.toPlainText(),
                  QStringLiteral("12:00:00 ") + c.message +
                      (c.links.size() == 3 ? QStringLiteral(" ") + preview : QString()));
    }
    // The space, the # and the Chinese letters must survive the round trip; an unencoded # would
    // start a URL fragment and cut the path short.
    const QString path = QStringLiteral("/out/季度 #1.png");
    EXPECT_EQ(ui::preview_path(ui::preview_url(path)), path);
    // An ordinary file link yields an empty path, which lets a caller tell the two kinds of link
    // apart.
    EXPECT_EQ(ui::preview_path(QUrl::fromLocalFile(path)), QString());
}

} // namespace
} // namespace tessvane
