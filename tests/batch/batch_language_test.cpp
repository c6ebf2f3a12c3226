// A batch in the interface language: its children, log lines, progress and failure reasons
// follow the language; the report's columns and status words stay as they are.

#include "base/interface_translation.h"
#include "batch/csv_report.h"
#include "support/batch_run.h"
#include "support/cjk_text.h"
#include "support/fixtures.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Restores Chinese, the language every other test expects.
class BatchLanguage : public ::testing::Test {
protected:
    void TearDown() override { use_interface_language(Language::Chinese); }
};

struct Case {
    Language language;
    std::string beyond_range;  // a page range past the last page (the child's renderer)
    std::string undecodable;   // text that is not valid in the chosen encoding (the child)
    std::string failed_line;   // the batch's log line for the first failure
    std::string encoding_line; // what the child logs about the text it lays out
    std::string summary;       // the batch's last line
};

TEST_F(BatchLanguage, FailureReasonsAndLogFollowTheLanguageAndTheReportKeepsItsColumns) {
    const std::vector<Case> cases = {
        {Language::Chinese, "文档没有可转换的页面，或页码范围超出文档页数。",
         "文本不是有效的 utf-8 编码，请手动选择编码后重试。",
         "ERROR 失败：short.pdf · 文档没有可转换的页面，或页码范围超出文档页数。\n",
         "INFO 文本编码：utf-8；按 A4 排版\n",
         "INFO 批次结束：成功 0，失败 2，输出 0 张。可通过 CSV 报告查看失败原因。\n"},
        {Language::English,
         "The document has no page to convert, or the page range lies beyond its last page.",
         "The text is not valid utf-8; choose the encoding yourself and try again.",
         "ERROR Failed: short.pdf · The document has no page to convert, or the page range lies "
         "beyond its last page.\n",
         "INFO Text encoding: utf-8; laid out on A4\n",
         "INFO Batch finished. Succeeded: 0, failed: 2, images written: 0. The CSV report gives "
         "the reasons for the failures.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language == Language::English ? "English" : "Chinese");
        use_interface_language(c.language);
        TestDir dir;
        make_pdf(dir / "short.pdf", {{300, 300}});
        write_file(dir / "broken.txt", "valid start \xff\xfe then bytes utf-8 refuses\n");
        Options o;
        o.page_range = "5-";
        o.encoding = "utf-8";
        const BatchRun run =
            run_batch_in(dir, {(dir / "short.pdf").string(), (dir / "broken.txt").string()}, o);

        ASSERT_EQ(run.outcomes.size(), 2u) << run.log_text();
        EXPECT_EQ(run.outcomes[0].second.status, JobStatus::Failed);
        EXPECT_EQ(run.outcomes[0].second.error, c.beyond_range);
        EXPECT_EQ(run.outcomes[1].second.status, JobStatus::Failed);
        EXPECT_EQ(run.outcomes[1].second.error, c.undecodable);

        const std::string log = run.log_text();
        EXPECT_NE(log.find(c.failed_line), std::string::npos) << log;
        EXPECT_NE(log.find(c.encoding_line), std::string::npos) << log;
        EXPECT_NE(log.find(c.summary), std::string::npos) << log;

        const auto lines = report_lines(run.last.state.report);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0],
                  "源文件,状态,输出目录,输出文件（最多20项）,图片数,页数,耗时秒,转换引擎,说明");
        EXPECT_EQ(lines[1].rfind((dir / "short.pdf").string() + ",失败,", 0), 0u) << lines[1];
        EXPECT_TRUE(lines[1].ends_with("," + csv_field(c.beyond_range))) << lines[1];
        EXPECT_EQ(lines[2].rfind((dir / "broken.txt").string() + ",失败,", 0), 0u) << lines[2];
        EXPECT_TRUE(lines[2].ends_with("," + csv_field(c.undecodable))) << lines[2];

        if (c.language == Language::English) {
            // Nothing Chinese but the data: the paths here are plain ASCII, the status word and
            // the columns are the report's own.
            for (const Message& m : run.messages) {
                EXPECT_FALSE(contains_cjk(m.text)) << m.text;
            }
            EXPECT_FALSE(contains_cjk(run.last.state.current)) << run.last.state.current;
            for (std::size_t i = 1; i < lines.size(); ++i) {
                std::string row = lines[i];
                row.replace(row.find(",失败,"), std::string(",失败,").size(), ",,");
                EXPECT_FALSE(contains_cjk(row)) << lines[i];
            }
        }
    }
}

} // namespace
