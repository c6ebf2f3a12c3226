// Reading the batch's CSV reports back, and merging shard reports (the merge of real shard runs
// is in tests/tools/batch_shard_test.cpp).

#include "base/errors.h"
#include "batch/csv_report.h"
#include "batch/report_merge.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

TEST(ReportMerge, ReadsBackWhatTheReportWrites) {
    const std::vector<std::string> fields = {"/a/b,c.pdf", "say \"hi\"", "two\r\nlines", "",
                                             "'=1+1",      "lone\nfeed", "\"",           "末尾"};
    const auto rows = parse_csv("\xEF\xBB\xBF" + csv_line(fields) + csv_line({"x", "y"}) + "a,b");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], fields);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(parse_csv("a,\"open\r\n"), Error);
    EXPECT_THROW(parse_csv("\"closed\"x,b\r\n"), Error);
}

TEST(ReportMerge, TakesShardReportsInOrderAndRefusesForeignFiles) {
    TestDir dir;
    const auto report = [&](const std::string& name, const std::vector<std::string>& sources) {
        std::string text = "\xEF\xBB\xBF" + csv_line(report_columns());
        for (const std::string& source : sources) {
            text += csv_line({source, "成功", "/out", "/out/a.png", "1", "1", "0.10", "PDF", ""});
        }
        write_file(dir / name, text);
    };
    // Named out of order, shard 10 after shard 2; shard 2 run again (a retry: its newer report
    // wins); a report of another shard count, no shard and a merged one left out.
    report("转换报告_20260102_000000_分片3of3.csv", {"c"});
    report("转换报告_20260101_000000_分片2of3.csv", {"b1", "b2"});
    report("转换报告_20260101_000000_分片2of3_2.csv", {"b1 again", "b2 again"});
    report("转换报告_20260103_000000_分片1of3.csv", {"a"});
    report("转换报告_20251231_000000_分片1of2.csv", {"other batch"});
    report("转换报告_20260101_000000.csv", {"whole"});
    report("转换报告_20260101_000000_合并.csv", {"merged"});
    report("转换报告_x_分片1ofN.csv", {"bad name"});
    const MergeResult merged = merge_shard_reports(dir.path());
    ASSERT_TRUE(merged.merged.has_value());
    EXPECT_FALSE(merged.incomplete);
    EXPECT_EQ(merged.merged->parent_path(), dir.path());
    std::vector<std::string> sources;
    for (const auto& row : parse_csv(read_file(*merged.merged))) {
        sources.push_back(row[0]);
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"源文件", "a", "b1 again", "b2 again", "c"}));
    ASSERT_EQ(merged.warnings.size(), 2u);
    EXPECT_NE(merged.warnings[0].find("分片 2/3 有多份报告"), std::string::npos);
    EXPECT_NE(merged.warnings[0].find("分片2of3.csv"), std::string::npos) << merged.warnings[0];
    EXPECT_NE(merged.warnings[1].find("分片数不同的报告未合并"), std::string::npos);

    // A shard missing: what there is is merged, and the merge says it is incomplete.
    fs::remove(dir / "转换报告_20260102_000000_分片3of3.csv");
    const MergeResult partial = merge_shard_reports(dir.path());
    EXPECT_TRUE(partial.incomplete);
    EXPECT_TRUE(partial.merged.has_value());
    EXPECT_NE(partial.warnings.back().find("缺少分片 3/3 的报告"), std::string::npos);

    // A file that only looks like a report stops the merge before anything is written.
    TestDir other;
    write_file(other / "转换报告_20260101_000000_分片1of2.csv", "\xEF\xBB\xBFname,status\r\n");
    EXPECT_THROW(merge_shard_reports(other.path()), Error);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(other.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // No shard report at all: nothing to merge, nothing written.
    fs::remove(other / "转换报告_20260101_000000_分片1of2.csv");
    EXPECT_FALSE(merge_shard_reports(other.path()).merged.has_value());
    EXPECT_TRUE(fs::is_empty(other.path()));
}
