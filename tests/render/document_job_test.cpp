// The one-document job: result records, names, stops in publication and the preparation hook.

#include "base/errors.h"
#include "model/options_json.h"
#include "render/document_job.h"
#include "render/job_result.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Runs one job in the folders of f. The event queue is local and gone on return, so callers judge
// a job by its result, its record and its files. With the final argument 1, a successful record
// carries next_serial 2.
JobResult run(JobFolders& f, const std::filesystem::path& source, const Options& o,
              CancelSignal& cancel) {
    LocalEventQueue events(100000);
    return document_job(source, f.output, f.stage, f.work, o, cancel, events, 1);
}

// Names in the output folder apart from the stage's own, so a stage kept there does not count as a
// published part.
std::vector<std::string> destination(const JobFolders& f) {
    std::vector<std::string> names;
    for (const auto& n : list_names(f.output)) {
        if (n != f.stage.filename().string()) {
            names.push_back(n);
        }
    }
    return names;
}

} // namespace

TEST(DocumentJob, ThirtyPartsListTwentyAndDescribeTheWholeImage) {
    JobFolders f;
    const auto pdf = f.root / "年报.final.pdf";
    make_pdf(pdf, {{300, 400}, {300, 400}});
    // The picture is 100 px of page plus 3 px of padding on each side, so 106 wide. Its 279 rows
    // cut at 10 give 27 full parts and a last one of 9 rows: 28 files, of which the record lists
    // 20.
    Options o;
    o.width = 100;
    o.padding = 3;
    o.gap = 5;
    o.max_height = 10;
    o.suffix = "_长图";
    ScriptedCancel cancel;
    const JobResult r = run(f, pdf, o, cancel);
    ASSERT_EQ(r.status, JobStatus::Success) << r.error;
    const int height = 2 * 3 + 5 + 2 * 134; // 400 pt at 100/300 px per pt: 133.3 -> 134 rows
    EXPECT_EQ(r.height, height);
    EXPECT_EQ(r.width, 106);
    EXPECT_EQ(r.count, (height + 9) / 10);
    ASSERT_EQ(r.outputs.size(), 20u);
    // Just the last extension is dropped from the source name; the suffix and a three-digit part
    // number follow.
    EXPECT_EQ(std::filesystem::path(r.outputs[0]).filename(), "年报.final_长图_001.png");
    EXPECT_EQ(std::filesystem::path(r.outputs[19]).filename(), "年报.final_长图_020.png");
    EXPECT_EQ(destination(f).size(), std::size_t(r.count));
    EXPECT_EQ(r.method, "PDF 原始排版");
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(r.next_serial, 2);

    // The record on disk: keys in order, Chinese written as it is.
    const std::string text = read_file(f.work / "result.json");
    EXPECT_EQ(text.rfind("{\"status\":\"success\",\"outputs\":[", 0), 0u) << text;
    EXPECT_NE(text.find("年报.final_长图_001.png"), std::string::npos);
    EXPECT_EQ(text.find("\\u"), std::string::npos);
    const std::vector<std::string> keys = {"\"outputs\"",    "\"count\"",  "\"pages\"",
                                           "\"width\"",      "\"height\"", "\"method\"",
                                           "\"next_serial\""};
    // Each search starts where the previous key was found, so a key written before its predecessor
    // is not found.
    std::size_t at = 0;
    for (const auto& key : keys) {
        const auto found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
}

TEST(DocumentJob, StopDuringPublicationGivesTheCancelledRecordAndAnEmptyDestination) {
    JobFolders dry;
    const auto pdf = dry.root / "a.pdf";
    make_pdf(pdf, {{300, 400}, {300, 400}});
    Options o;
    o.width = 100;
    // Two pages of 134 rows make at least 268, so parts of 100 rows give three or more, and the
    // stop comes when there are earlier parts to move back.
    o.max_height = 100;
    ScriptedCancel counter;
    const JobResult full = run(dry, pdf, o, counter);
    ASSERT_EQ(full.status, JobStatus::Success);
    ASSERT_GT(full.count, 2);

    // The last stop test of a full run comes before the last part moves.
    JobFolders f;
    // The script takes the number of stop tests counted in the dry run. It relies on both runs
    // having the same PDF and options, and so the same sequence of tests.
    ScriptedCancel cancel(counter.tests());
    const JobResult r = run(f, pdf, o, cancel);
    EXPECT_EQ(r.status, JobStatus::Cancelled);
    EXPECT_TRUE(destination(f).empty());
    // Every part back in the stage, beside the record of the publication that was undone.
    EXPECT_EQ(std::int64_t(list_names(f.stage).size()), full.count + 1);
    const std::string text = read_file(f.work / "result.json");
    // Compared whole: a cancelled record has these two keys and no others, not even an empty
    // method.
    EXPECT_EQ(text, "{\"status\":\"cancelled\",\"error\":\"用户停止了当前文档\"}");
}

TEST(DocumentJob, ASourceWhosePreparationFailsHasNoMethod) {
    JobFolders f;
    for (const char* name : {"letter.docx"}) {
        SCOPED_TRACE(name);
        write_file(f.root / name, "content");
        // The built-in route fails on a file that is no ZIP package (LibreOffice, when
        // installed, would read it as plain text).
        Options o;
        o.office_engine = "builtin";
        ScriptedCancel cancel;
        const JobResult r = run(f, f.root / name, o, cancel);
        EXPECT_EQ(r.status, JobStatus::Failed);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.method, "");
        const std::string text = read_file(f.work / "result.json");
        EXPECT_EQ(text.rfind("{\"status\":\"failed\",\"error\":\"", 0), 0u);
        // The closing brace in the pattern pins method as the last key of the record.
        EXPECT_NE(text.find("\"method\":\"\"}"), std::string::npos);
    }
}

TEST(DocumentJob, FormatsGetTheirExtensionsAndBaseNamesAreSafe) {
    const std::pair<const char*, const char*> extensions[] = {
        {"PNG", ".png"}, {"JPEG", ".jpg"}, {"WebP", ".webp"}};
    for (const auto& [format, extension] : extensions) {
        Options o;
        o.image_format = format;
        EXPECT_EQ(output_extension(o), extension);
    }
    Options unknown;
    unknown.image_format = "jpeg"; // a record built by hand: no extension is guessed for it
    EXPECT_THROW(output_extension(unknown), Error);
    EXPECT_EQ(output_base_name("/x/年报.final.pdf", "_长图"), "年报.final_长图");
    // con is a reserved device name on Windows, so it gets a leading underscore.
    EXPECT_EQ(output_base_name("/x/con.pdf", ""), "_con");
    // Characters that Windows forbids in file names become underscores one for one, in the suffix
    // too.
    EXPECT_EQ(output_base_name("/x/a.pdf", ":?"), "a__");
}

TEST(DocumentJob, RecordCountsMustBeWholeNumbersInRange) {
    // Numbers that do not fit were once converted (undefined for a real beyond the range).
    for (const char* width : {"1e75", "123233333333333333333333333333333333", "3.5", "-1",
                              "9223372036854775808", "\"12\""}) {
        SCOPED_TRACE(width);
        // Parsing stays outside EXPECT_THROW, so the exception must come from the conversion and
        // not from the JSON, which is valid in each case. 9223372036854775808 is 2^63, one more
        // than std::int64_t holds, yet still an integer to the parser.
        const auto j = nlohmann::ordered_json::parse(
            std::string(R"({"status": "success", "outputs": ["a.png"], "count": 1, "pages": 3, )"
                        R"("width": )") +
            width + R"(, "height": 3000, "method": "m", "next_serial": 2})");
        EXPECT_THROW(job_result_from_json(j), Error);
    }
    const auto largest = nlohmann::ordered_json::parse(
        R"({"status": "success", "outputs": [], "count": 0, "pages": 0, )"
        R"("width": 9223372036854775807, "height": 0, "method": "", "next_serial": 1})");
    // 2^63 - 1 is the largest value that fits and must come through exactly, which a detour
    // through double would not give.
    EXPECT_EQ(job_result_from_json(largest).width, std::numeric_limits<std::int64_t>::max());
}

TEST(DocumentJob, RecordsRoundTripThroughJson) {
    for (const JobResult& r : {success_result({"/o/a.png"}, 1, 3, 1232, 5000, "PDF 原始排版", 2),
                               cancelled_result(), failed_result("坏了", "")}) {
        // Comparing JSON forms covers the keys each status writes, without needing equality on
        // JobResult.
        const JobResult back = job_result_from_json(to_json(r));
        EXPECT_EQ(to_json(back), to_json(r));
    }
}
