// Whole batches on the worker's thread with real children: serials, the report, end phases.

#include "base/errors.h"
#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "batch/csv_report.h"
#include "render/job_result.h"
#include "support/batch_run.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <regex>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Leaves out the CSV report by its name prefix, so that tests which keep the report on can still
// compare the exact list of images.
std::vector<std::string> images_in(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& n : list_names(folder)) {
        if (n.rfind("转换报告_", 0) != 0) {
            out.push_back(n);
        }
    }
    return out;
}

// A minimal FictionBook with one paragraph. It gives the tests a second document format, so two
// sources in one folder can share the base name "a".
void make_fb2(const std::filesystem::path& path) {
    write_file(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook "
                     "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body><section><p>"
                     "Hello</p></section></body></FictionBook>");
}

// The exact first line expected of each report. The row checks below rely on this order of nine
// columns.
const char* const header =
    "源文件,状态,输出目录,输出文件（最多20项）,图片数,页数,耗时秒,转换引擎,说明";

} // namespace

// Both sources have the base name "a", so the second document has to move on to "a_2". The
// document's number comes before the part number: with a height limit the names are a_001.png and
// a_2_001.png, and without one there is no part number at all.
TEST(BatchLoop, SameBaseNamesNumberOnAcrossDocuments) {
    for (int max_height : {0, 100}) {
        SCOPED_TRACE(max_height);
        TestDir dir;
        make_pdf(dir / "a.pdf", {{300, 300}});
        make_fb2(dir / "a.fb2");
        Options o;
        o.width = 200;
        o.max_height = max_height;
        o.report = false;
        const BatchRun run =
            run_batch_in(dir, {(dir / "a.pdf").string(), (dir / "a.fb2").string()}, o);
        EXPECT_EQ(run.last.state.phase, Phase::Finished);
        ASSERT_EQ(run.outcomes.size(), 2u);
        const auto name = [](const JobResult& r) {
            // at(0) throws when a job has no outputs, so a failed conversion ends the test with an
            // error instead of reading past an empty list.
            return std::filesystem::path(r.outputs.at(0)).filename().string();
        };
        if (max_height == 0) {
            EXPECT_EQ(name(run.outcomes[0].second), "a.png");
            EXPECT_EQ(name(run.outcomes[1].second), "a_2.png");
        } else {
            EXPECT_EQ(name(run.outcomes[0].second), "a_001.png");
            EXPECT_EQ(name(run.outcomes[1].second), "a_2_001.png");
        }
    }
}

// The broken PDF comes first but produces no image, so it must not use up the name: the FB2 file
// gets a.png and not a_2.png.
TEST(BatchLoop, AFailedDocumentLeavesItsNameFree) {
    TestDir dir;
    write_file(dir / "a.pdf", "not a pdf at all");
    make_fb2(dir / "a.fb2");
    Options o;
    o.report = false;
    const BatchRun run = run_batch_in(dir, {(dir / "a.pdf").string(), (dir / "a.fb2").string()}, o);
    ASSERT_EQ(run.outcomes.size(), 2u);
    EXPECT_EQ(run.outcomes[0].second.status, JobStatus::Failed);
    EXPECT_EQ(images_in(dir / "out"), std::vector<std::string>{"a.png"});
    EXPECT_NE(run.log_text().find("批次结束：成功 1，失败 1，输出 1 张。\n"), std::string::npos)
        << run.log_text();
}

TEST(BatchLoop, TheReportHasOneRowPerDocument) {
    TestDir dir;
    make_pdf(dir / "good.pdf", {{300, 300}, {300, 300}});
    write_file(dir / "bad.pdf", "broken");
    Options o;
    o.width = 100;
    // Scaled to a width of 100, the two square pages are about 100 high each. Together they exceed
    // 150, hence the two images expected below.
    o.max_height = 150;
    const BatchRun run =
        run_batch_in(dir, {(dir / "good.pdf").string(), (dir / "bad.pdf").string()}, o);
    const std::string report = run.last.state.report;
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(std::filesystem::path(report).parent_path(), dir / "out");
    EXPECT_TRUE(std::regex_match(std::filesystem::path(report).filename().string(),
                                 std::regex("转换报告_\\d{8}_\\d{6}\\.csv")));
    const auto lines = report_lines(report);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], header);
    const std::string out = (dir / "out").string();
    // The elapsed seconds differ from run to run, so the row is matched by a pattern that fixes
    // only their form, with two decimals. The two image paths are joined by " | ", and the comma
    // at the end leaves the last column empty, as a success has no reason to give.
    const std::regex success("^" + (dir / "good.pdf").string() + ",成功," + out + "," + out +
                             "/good_001.png \\| " + out +
                             "/good_002.png,2,2,\\d+\\.\\d\\d,PDF "
                             "原始排版,$");
    EXPECT_TRUE(std::regex_match(lines[1], success)) << lines[1];
    // Only the start of the failed row is compared: no output files, zero images and zero pages.
    // The elapsed time that follows varies.
    EXPECT_EQ(lines[2].rfind((dir / "bad.pdf").string() + ",失败," + out + ",,0,0,", 0), 0u)
        << lines[2];
    EXPECT_NE(run.log_text().find("批次结束：成功 1，失败 1，输出 2 张。可通过 CSV "
                                  "报告查看失败原因。"),
              std::string::npos);
}

TEST(BatchLoop, ATimedOutDocumentFailsAndTheBatchGoesOn) {
    TestDir dir;
    // The test depends on 120 pages taking longer than the one-second limit, while the single
    // small page of the next document stays within it. The limit applies to each document
    // separately.
    make_pdf(dir / "long.pdf", std::vector<PageSpec>(120, PageSpec{}));
    make_pdf(dir / "short.pdf", {{200, 200}});
    Options o;
    o.timeout = 1;
    const BatchRun run =
        run_batch_in(dir, {(dir / "long.pdf").string(), (dir / "short.pdf").string()}, o);
    EXPECT_EQ(run.last.state.phase, Phase::Finished);
    ASSERT_EQ(run.outcomes.size(), 2u);
    EXPECT_EQ(run.outcomes[0].second.error, "超过单文件时限 1 秒，可提高时限或设为 0 后重试。");
    EXPECT_EQ(run.outcomes[1].second.status, JobStatus::Success);
    // Nothing of the timed-out document may remain in the output folder.
    EXPECT_EQ(images_in(dir / "out"), std::vector<std::string>{"short.png"});
    const auto lines = report_lines(run.last.state.report);
    ASSERT_EQ(lines.size(), 3u);
    // The reason follows its comma without a quotation mark: the full-width comma inside it is not
    // a CSV separator, so the field needs no quoting.
    EXPECT_NE(lines[1].find(",超过单文件时限 1 秒，可提高时限或设为 0 后重试。"),
              std::string::npos);
}

// The timing matters: when the stop comes, first.pdf must be finished and the 150 pages of
// long.pdf must still be in progress. If conversion speed changes much, the page count or the
// delay of 1.5 has to follow.
TEST(BatchLoop, AStopKeepsFinishedDocumentsAndRemovesTheRest) {
    TestDir dir;
    make_pdf(dir / "first.pdf", {{200, 200}});
    make_pdf(dir / "long.pdf", std::vector<PageSpec>(150, PageSpec{}));
    make_pdf(dir / "never.pdf", {{200, 200}});
    const BatchRun run = run_batch_in(
        dir,
        {(dir / "first.pdf").string(), (dir / "long.pdf").string(), (dir / "never.pdf").string()},
        Options{}, 1.5);
    EXPECT_EQ(run.last.state.phase, Phase::Stopped);
    // The cancelled document has an outcome but does not count as done.
    EXPECT_EQ(run.last.state.done, 1);
    // never.pdf was not started, so it has neither an outcome nor a report row: the report below
    // has its header and two rows.
    ASSERT_EQ(run.outcomes.size(), 2u);
    EXPECT_EQ(run.outcomes[1].second.status, JobStatus::Cancelled);
    EXPECT_EQ(images_in(dir / "out"), std::vector<std::string>{"first.png"});
    EXPECT_TRUE(list_names(dir / "temp").empty() ||
                list_names(dir / "temp") == std::vector<std::string>{"runtime-root"});
    const auto lines = report_lines(run.last.state.report);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find(",停止,"), std::string::npos);
    EXPECT_NE(run.log_text().find("WARN 任务已停止；已完成的结果保留。"), std::string::npos);
}

TEST(BatchLoop, NoReportWhenNothingWasQueuedOrTheScanWasStopped) {
    TestDir dir;
    write_file(dir / "notes.xyz", "not a document");
    // Reports are on by default, so the empty output folder shows that a batch without documents
    // creates none.
    const BatchRun empty = run_batch_in(dir, {(dir / "notes.xyz").string()}, Options{});
    EXPECT_EQ(empty.last.state.phase, Phase::NoDocuments);
    EXPECT_TRUE(list_names(dir / "out").empty());
    EXPECT_NE(empty.log_text().find("WARN 未找到可处理文档，请检查路径、子目录和格式筛选。"),
              std::string::npos);

    TestDir other;
    make_pdf(other / "a.pdf", {{200, 200}});
    // TMPDIR is changed before the worker thread starts and removed only after wait() returns,
    // because changing the environment while another thread may read it is a data race.
    std::filesystem::create_directories(other / "temp");
    ::setenv("TMPDIR", (other / "temp").c_str(), 1);
    BatchWorker worker({(other / "a.pdf").string()}, (other / "out").string(), Options{});
    // Stopping before start() makes the case independent of timing: the stop request is already
    // there when the thread begins.
    worker.stop();
    worker.start();
    worker.wait();
    ::unsetenv("TMPDIR");
    EXPECT_EQ(worker.snapshot().state.phase, Phase::Stopped);
    EXPECT_TRUE(list_names(other / "out").empty());
}

TEST(CsvReport, FieldsAreQuotedAndGuardedAgainstFormulas) {
    struct Case {
        std::string in, out;
    };
    // A comma, a quotation mark, a line feed or a carriage return makes the field quoted, and
    // inner quotation marks are doubled. Plain text stays bare.
    for (const auto& c : std::vector<Case>{{"plain", "plain"},
                                           {"a,b", "\"a,b\""},
                                           {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           {"two\nlines", "\"two\nlines\""},
                                           {"cr\r", "\"cr\r\""}}) {
        EXPECT_EQ(csv_field(c.in), c.out);
    }
    // A leading =, +, - or @ gets an apostrophe in front, so that a spreadsheet takes the cell as
    // text. The same sign further in, as in "a=b", changes nothing, and an empty field stays
    // empty.
    for (const auto& c : std::vector<Case>{{"=1+1", "'=1+1"},
                                           {"+x", "'+x"},
                                           {"-oops", "'-oops"},
                                           {"@a", "'@a"},
                                           {"a=b", "a=b"},
                                           {"", ""}}) {
        EXPECT_EQ(formula_guard(c.in), c.out);
    }
}

TEST(CsvReport, TakesTheNextFreeNameAndWritesRowsAtOnce) {
    TestDir dir;
    CsvReport first = CsvReport::create(dir.path(), "20260101_000000");
    // The same folder and time stamp again: the name is taken by the first report, so this one
    // gets the suffix _2 and must not overwrite it.
    CsvReport second = CsvReport::create(dir.path(), "20260101_000000");
    EXPECT_EQ(first.path().filename(), "转换报告_20260101_000000.csv");
    EXPECT_EQ(second.path().filename(), "转换报告_20260101_000000_2.csv");
    // The first argument ends up in the reason column and the second in the engine column. Both
    // begin with a formula sign, so the row shows that the guard covers both.
    JobResult r = failed_result("-5 不是页码", "=SUM");
    second.write("/d/a,b.pdf", "/out", r, 1.234);
    // Flushed at once: readable while the report is still open.
    const auto lines = report_lines(second.path());
    ASSERT_EQ(lines.size(), 2u);
    // The source path is quoted for its comma, and 1.234 seconds is written as 1.23.
    EXPECT_EQ(lines[1], "\"/d/a,b.pdf\",失败,/out,,0,0,1.23,'=SUM,'-5 不是页码");
}

TEST(BatchWorker, MessageLogAndSnapshots) {
    BatchWorker worker({}, "", Options{});
    // 1001 numbers and the line after them make 1002 messages. The log holds 1000, so "0" and "1"
    // fall out and "2" is the oldest left.
    for (int i = 0; i < 1001; ++i) {
        worker.log(std::to_string(i));
    }
    worker.log("line\r\nbreak", "WARN");
    Snapshot first = worker.snapshot();
    ASSERT_EQ(first.messages.size(), 1000u);
    EXPECT_EQ(first.messages.front().text, "2"); // the two oldest were dropped
    // The carriage return and the line feed each become a space, hence two spaces, and every
    // message stays on one line.
    EXPECT_EQ(first.messages.back().text, "line  break");
    EXPECT_EQ(first.messages.back().level, "WARN");
    EXPECT_TRUE(std::regex_match(first.messages.back().time, std::regex("\\d\\d:\\d\\d:\\d\\d")));
    const Snapshot again = worker.snapshot();
    // A snapshot hands over the pending messages and empties the log, whereas the state is copied
    // and stays the same until an update.
    EXPECT_TRUE(again.messages.empty());
    EXPECT_EQ(again.state, first.state);
    worker.update({.total = 5, .current = "x"});
    EXPECT_EQ(first.state.total, 0) << "a copy does not follow later updates";
    BatchState expected = first.state;
    expected.total = 5;
    expected.current = "x";
    EXPECT_EQ(worker.snapshot().state, expected) << "the fields not given keep their values";
    EXPECT_NO_THROW(worker.check());
    worker.stop();
    EXPECT_THROW(worker.check(), Cancelled);
    // The stop is not used up by the first throw: every later check must throw as well.
    EXPECT_THROW(worker.check(), Cancelled);
    // The worker was never started, so no thread carries the phase on from Stopping to Stopped.
    EXPECT_EQ(worker.snapshot().state.phase, Phase::Stopping);
}

TEST(BatchLoop, ThePasswordAppearsInNothingTheBatchWrites) {
    TestDir dir;
    make_pdf(dir / "plain.pdf", {{300, 300}});
    encrypt_pdf(dir / "plain.pdf", dir / "locked.pdf", "pw-5521-hidden", "owner-1");
    // A failing document beside the locked one puts an error message into the log and the report,
    // so those texts are searched too.
    write_file(dir / "broken.pdf", "broken");
    Options o;
    o.password = "pw-5521-hidden";
    const BatchRun run =
        run_batch_in(dir, {(dir / "locked.pdf").string(), (dir / "broken.pdf").string()}, o);
    // The locked file must convert first of all: this shows that the password really reached the
    // job, without which its absence below would prove little.
    ASSERT_EQ(run.outcomes.at(0).second.status, JobStatus::Success)
        << run.outcomes.at(0).second.error;
    EXPECT_EQ(run.log_text().find("pw-5521-hidden"), std::string::npos);
    // The output folder holds the CSV report as well as the images, so both are searched.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "out")) {
        EXPECT_EQ(read_file(e.path()).find("pw-5521-hidden"), std::string::npos) << e.path();
    }
    for (const auto& [source, result] : run.outcomes) {
        EXPECT_EQ(to_json(result).dump().find("pw-5521-hidden"), std::string::npos);
    }
}

// A negative padding fails the whole batch, not one document: the phase is Failed and there are no
// outcomes.
TEST(BatchLoop, ARecordOutsideWhatTheEngineTakesFailsBeforeAnythingStarts) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    Options o;
    o.padding = -5;
    const BatchRun run = run_batch_in(dir, {(dir / "a.pdf").string()}, o);
    EXPECT_EQ(run.last.state.phase, Phase::Failed);
    EXPECT_TRUE(run.outcomes.empty());
    EXPECT_NE(run.log_text().find("ERROR 任务异常：选项 padding 的值必须在 0 到 1000000 之间。"),
              std::string::npos)
        << run.log_text();
    // The folder must not even exist, which shows that the options are checked before it is
    // created.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    EXPECT_TRUE(list_names(dir / "temp").empty()) << "no workspace was left";
}
