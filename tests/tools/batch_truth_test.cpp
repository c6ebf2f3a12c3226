// What a batch says about the sources it could not take, the values it cannot use, empty and
// damaged documents, and the names it gives: run through tessvane-batch as a real process.

#include "support/batch_run.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sys/stat.h>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// Starts the tool and waits for it, handing the same log path to both steps. The result carries
// the exit code, the text and the parsed lines that the tests check. Further runs in one test
// directory share that log path.
ToolRun run_tool(const TestDir& dir, const std::vector<std::string>& args) {
    Process p = start_tool(tool_environment(dir), args, dir / "tool.log");
    return finish_tool(p, dir / "tool.log");
}

// Takes the first .csv in listing order without checking that there are no others, so call it on
// an output folder used by a single run. The result is an empty path when there is none.
std::filesystem::path only_report(const std::filesystem::path& folder) {
    for (const auto& name : list_names(folder)) {
        if (name.ends_with(".csv")) {
            return folder / name;
        }
    }
    return {};
}

// Joins the matching rows so that a message is looked for in the same row as its source. With no
// match the result is empty, and a search in it for a message finds nothing.
std::string rows_naming(const std::vector<std::string>& rows, const std::string& text) {
    std::string found;
    for (const auto& row : rows) {
        if (row.find(text) != std::string::npos) {
            found += row + "\n";
        }
    }
    return found;
}

} // namespace

TEST(BatchTruth, ChosenSourcesThatCannotBeTakenAreFailedRows) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    // A named pipe exists and ends in .pdf, yet is neither a regular file nor a folder, so the
    // name alone can't get it accepted.
    ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
    const std::string missing = (dir / "gone.pdf").string();
    const ToolRun run = run_tool(dir, {"--output", (dir / "out").string(), missing,
                                       (dir / "pipe.pdf").string(), (dir / "a.pdf").string()});
    // 1 means the batch ran with some sources failed; 2, expected further down, means it never
    // started.
    EXPECT_EQ(run.exit_code, 1) << run.text;
    EXPECT_NE(run.text.find("WARN 路径不存在，已忽略：" + missing), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("WARN 不是文件或文件夹，已忽略："), std::string::npos) << run.text;
    const auto rows = report_lines(only_report(dir / "out"));
    ASSERT_EQ(rows.size(), 4u); // the header, two refused sources, a.pdf
    EXPECT_NE(rows_naming(rows, "gone.pdf").find("路径不存在。"), std::string::npos);
    EXPECT_NE(rows_naming(rows, "pipe.pdf").find("不是文件或文件夹，无法转换。"),
              std::string::npos);

    // Nothing but a missing source is refused before the batch starts.
    const ToolRun alone = run_tool(dir, {"--output", (dir / "out2").string(), missing});
    EXPECT_EQ(alone.exit_code, 2) << alone.text;
}

TEST(BatchTruth, CommandLineRefusesValuesOutsideTheChoices) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    const std::string out = (dir / "out").string();
    const std::string pdf = (dir / "a.pdf").string();
    struct Case {
        std::vector<std::string> flags;
        const char* message; // empty: accepted
    };
    // A setting is refused alike as its own flag or inside the --options JSON, and the message
    // names it with an underscore either way.
    const Case cases[] = {
        {{"--file-group", "pdfs"}, "选项 file_group 的值必须是以下之一"},
        {{"--office-engine", "libreofice"}, "选项 office_engine 的值必须是以下之一"},
        {{"--options", R"({"office_engine": "msword"})"}, "选项 office_engine 的值必须是以下之一"},
        {{"--encoding", "klingon-8"}, "选项 encoding 的值必须是以下之一"},
        {{"--encoding", "utf-32"}, ""},
        {{"--file-group", "PDF"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.back());
        std::vector<std::string> args = c.flags;
        // All cases share one output folder, so the second accepted case must also succeed with
        // the first one's results already there.
        args.insert(args.end(), {"--output", out, pdf});
        const ToolRun run = run_tool(dir, args);
        if (*c.message != '\0') {
            EXPECT_EQ(run.exit_code, 2) << run.text;
            EXPECT_NE(run.text.find(c.message), std::string::npos) << run.text;
        } else {
            EXPECT_EQ(run.exit_code, 0) << run.text;
        }
    }
}

TEST(BatchTruth, EmptyAndDamagedDocumentsSayWhatIsWrong) {
    TestDir dir;
    std::vector<std::string> args = {"--options", R"({"report": false})", "--output",
                                     (dir / "out").string()};
    for (const char* name : {"empty.pdf", "empty.txt", "empty.docx", "empty.html", "empty.epub"}) {
        write_file(dir / name, "");
        args.push_back((dir / name).string());
    }
    // Not empty, so it gets past the zero-byte check, but the catalog points to object 2, which
    // the file doesn't contain.
    write_file(dir / "damaged.pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\n");
    args.push_back((dir / "damaged.pdf").string());
    const ToolRun run = run_tool(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    // Six sources give six lines, plus one more that isn't examined. Stopping here on a mismatch
    // protects the indexing below.
    ASSERT_EQ(run.lines.size(), 7u) << run.text;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run.lines[i]["status"], "failed") << run.lines[i].dump();
        EXPECT_EQ(run.lines[i]["error"], "文件为空（0 字节），没有可转换的内容。")
            << run.lines[i].dump();
    }
    // Only the start is compared, because the library's own wording follows the bracket.
    EXPECT_TRUE(run.lines[5]["error"].get<std::string>().starts_with(
        "文档已损坏或不完整，无法打开。（MuPDF："))
        << run.lines[5].dump();
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "empty.png"));
}

TEST(BatchTruth, ADanglingLinkAsDestinationIsNamedAsSuch) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    // The target is never created. An existence check that follows links reports false here,
    // although the name is already taken by the link.
    std::filesystem::create_symlink(dir / "nowhere", dir / "out");
    const ToolRun run =
        run_tool(dir, {"--output", (dir / "out").string(), (dir / "a.pdf").string()});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.text.find("目标文件夹是指向不存在位置的链接："), std::string::npos) << run.text;
}

TEST(BatchTruth, LongNamesAreCutToTheFileSystemsLimitInBytes) {
    // 84 three-byte characters plus ".md" (255 bytes) always failed, and 83 failed on the second
    // run when "_2" was added; four-byte characters are never cut in half.
    std::string chinese, emoji;
    for (int i = 0; i < 84; ++i) {
        chinese += "中";
    }
    // 63 × 4 = 252 bytes, the same as 84 × 3. The source name just fits with ".md", but ".png"
    // would make 256, one byte over the limit.
    for (int i = 0; i < 63; ++i) {
        emoji += "\xF0\x9F\x98\x80"; // U+1F600
    }
    for (const std::string& stem : {chinese, emoji}) {
        TestDir dir;
        const auto source = dir / (stem + ".md");
        write_file(source, "# 标题\n\n正文。\n");
        // The second round finds the first picture's name taken, so the shortened stem must also
        // leave room for a distinguishing suffix.
        for (int round = 1; round <= 2; ++round) {
            const ToolRun run = run_tool(dir, {"--options", R"({"report": false})", "--output",
                                               (dir / "out").string(), source.string()});
            ASSERT_EQ(run.exit_code, 0) << run.text;
        }
        const auto names = list_names(dir / "out");
        // One picture from each run: the second neither replaced the first nor failed.
        ASSERT_EQ(names.size(), 2u);
        for (const auto& name : names) {
            // size() counts bytes, not characters, which is how the limit is measured.
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(name.ends_with(".png")) << name;
        }
    }
}

TEST(BatchTruth, AFoldersDocumentsAreTakenInNameOrderNumbersAsNumbers) {
    TestDir dir;
    std::filesystem::create_directories(dir / "in");
    // Created out of order, so creation order can't pass for sorting.
    for (const char* name : {"10.pdf", "2.pdf", "b.pdf", "1.pdf", "a10.pdf", "a9.pdf"}) {
        make_pdf(dir / "in" / name, {{100, 100}});
    }
    const ToolRun run = run_tool(dir, {"--options", R"({"report": false})", "--output",
                                       (dir / "out").string(), (dir / "in").string()});
    ASSERT_EQ(run.exit_code, 0) << run.text;
    std::vector<std::string> order;
    for (const auto& line : run.lines) {
        // Lines that don't name a source are skipped.
        if (line.contains("source")) {
            order.push_back(
                std::filesystem::path(line["source"].get<std::string>()).filename().string());
        }
    }
    // Plain text order would give 1, 10, 2, a10, a9, b. Comparing digit runs as numbers puts 2
    // before 10 and, after the shared "a", 9 before 10.
    EXPECT_EQ(order,
              (std::vector<std::string>{"1.pdf", "2.pdf", "10.pdf", "a9.pdf", "a10.pdf", "b.pdf"}));
}
