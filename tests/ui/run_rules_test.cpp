// The rules of a run's display: percentage and its rounding, the clock, the detail and counts
// lines, and a log line's HTML.

#include "ui/run_rules.h"

#include <gtest/gtest.h>

namespace tessvane {
namespace {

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
        EXPECT_DOUBLE_EQ(ui::progress_percent(c.state), c.percent) << phase_text(c.state.phase);
    }
}

TEST(RunRules, BarValueRoundsTiesToEvenAndTextHasOneDecimal) {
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
    EXPECT_EQ(ui::clock_text(59.9), QStringLiteral("00:59"));
    EXPECT_EQ(ui::clock_text(3725), QStringLiteral("62:05"));
    EXPECT_EQ(ui::clock_text(6000), QStringLiteral("100:00"));

    BatchState s = state(Phase::Processing, 1234567, 12345);
    s.current = "报告.pdf · 第 3/10 页";
    EXPECT_EQ(ui::detail_text(s, 3725.4),
              QStringLiteral("12,345/1,234,567 个 · 62:05 · 报告.pdf · 第 3/10 页"));
    s.success = 1000;
    s.failed = 7;
    s.images = 1234567;
    EXPECT_EQ(ui::counts_text(s), QStringLiteral("成功 1,000 · 失败 7 · 输出 1,234,567 张"));
}

TEST(RunRules, LogLineIsEscapedAndColouredByLevel) {
    EXPECT_EQ(ui::log_line_html(QStringLiteral("a<b> & \"c\" 'd'\nnext"), QStringLiteral("INFO"),
                                QStringLiteral("09:08:07")),
              QStringLiteral("<span style=\"color:#8497b1\">09:08:07</span> <span "
                             "style=\"color:#dce5f2\">a&lt;b&gt; &amp; &quot;c&quot; &#x27;d&#x27; "
                             "next</span>"));
    struct Case {
        const char* level;
        const char* colour;
    };
    for (const Case& c : {Case{"ERROR", "#ff9fa8"}, Case{"WARN", "#ffd58a"},
                          Case{"INFO", "#dce5f2"}, Case{"DEBUG", "#dce5f2"}}) {
        EXPECT_TRUE(ui::log_line_html(QStringLiteral("x"), QString::fromLatin1(c.level),
                                      QStringLiteral("00:00:00"))
                        .contains(QStringLiteral("color:%1\">x</span>").arg(c.colour)))
            << c.level;
    }
}

} // namespace
} // namespace tessvane
