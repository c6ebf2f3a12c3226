// The developer tool tessvane-batch, run as a real process.

#include "platform/process.h"
#include "support/fixtures.h"
#include "support/image_pdf.h"
#include "support/job_fixture.h"
#include "support/process_probe.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;
using json = nlohmann::ordered_json;

namespace {

// Gives the tool a command line and judges the outcome from outside: by exit code, JSON lines, log
// text and the files in the output and temporary folders. Tests that need a finished run call
// run_tool, which waits for the end. Those that stop a batch midway use start_tool, poll for a
// sign of progress, send a signal and then look at what is left. run_tool writes to tool.log in
// the test's folder, so a batch running beside it needs a log of another name.
ToolRun run_tool(const TestDir& dir, const std::vector<std::string>& args) {
    Process p = start_tool(tool_environment(dir), args, dir / "tool.log");
    return finish_tool(p, dir / "tool.log");
}

// Entries of the tool's temporary folder that it made itself (Qt adds a runtime folder there).
std::vector<std::string> workspaces(const TestDir& dir) {
    std::vector<std::string> out;
    for (const auto& n : list_names(dir / "tmp")) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (n.rfind("tessvane-", 0) == 0) {
            out.push_back(n);
        }
    }
    return out;
}

} // namespace

TEST(BatchTool, UsageErrorsExitWithTwo) {
    TestDir dir;
    // A good document, so that a refusal can come only from the arguments under test.
    make_pdf(dir / "a.pdf", {{200, 200}});
    const std::string out = (dir / "out").string();
    const std::string pdf = (dir / "a.pdf").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--options", R"({"colour": "red"})", "--output", out, pdf},
        {"--options", R"({"width": "wide"})", "--output", out, pdf},
        {"--options", R"({"width": 1.5})", "--output", out, pdf},
        {"--options", R"({"recursive": 1})", "--output", out, pdf},
        // Out of range, and beyond every integer type: refused before any document starts.
        {"--options", R"({"padding": -5})", "--output", out, pdf},
        {"--options", R"({"width": 18446744073709550416})", "--output", out, pdf},
        {"--options", R"([1, 2])", "--output", out, pdf},
        {"--options", "{", "--output", out, pdf},
        {pdf},
        {"--output", out},
        {"--frobnicate", "--output", out, pdf},
        {"--trim", "sides", "--output", out, pdf},
    };
    for (const auto& args : cases) {
        const ToolRun run = run_tool(dir, args);
        EXPECT_EQ(run.exit_code, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        // No JSON at all, not even a batch state: the refusal comes before there is a batch to
        // report on.
        EXPECT_TRUE(run.lines.empty());
        // The size test comes first because the case made of the PDF path alone has no second
        // argument.
        if (args.size() > 1 && args[1] == R"({"padding": -5})") {
            EXPECT_NE(run.text.find("选项 padding 的值必须在 0 到 1000000 之间。"),
                      std::string::npos)
                << run.text;
        }
    }
    // All cases name the same destination, so one look at the end shows that none of them created
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(BatchTool, InputsPassTheWindowsStartChecksBeforeAnythingStarts) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    const std::string pdf = (dir / "a.pdf").string();
    struct Case {
        std::string options;
        std::string source;
        std::string message;
    };
    // Names are compared with case: "jpeg" and "png" are refused although JPEG and PNG are
    // accepted.
    const std::string formats = "选项 image_format 的值必须是以下之一：PNG、JPEG、WebP。";
    const Case cases[] = {
        {R"({"image_format": "jpeg"})", pdf, formats},
        {R"({"image_format": "png"})", pdf, formats},
        {R"({"image_format": "JPG"})", pdf, formats},
        {R"({"image_format": "webp"})", pdf, formats},
        {R"({"image_format": "GIF"})", pdf, formats},
        {R"({"sizing": "pixels"})", pdf, "选项 sizing 的值必须是以下之一：width、dpi。"},
        {R"({"page_range": "1-x"})", pdf, "页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。"},
        {R"({"page_range": "5-3"})", pdf, "页码区间的结束页不能小于开始页。"},
        {R"({"background": "red"})", pdf, "背景颜色格式不正确，应为 #rrggbb。"},
        {R"({"suffix": "a/b"})", pdf, "名称后缀不能包含路径分隔符或文件名禁用字符。"},
        {R"({"browser_path": "/nonexistent/chromium"})", pdf,
         "浏览器程序路径不存在，请重新选择或清空以自动查找。"},
        {"{}", (dir / "missing.pdf").string(), "所有输入路径均不存在，请检查后重试。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun run =
            run_tool(dir, {"--options", c.options, "--output", (dir / "out").string(), c.source});
        EXPECT_EQ(run.exit_code, 2);
        // Matching the program name in front and the line end behind proves that the message is
        // the whole line, with nothing added to it.
        EXPECT_NE(run.text.find("tessvane-batch: " + c.message + "\n"), std::string::npos)
            << run.text;
        EXPECT_TRUE(run.lines.empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

TEST(BatchTool, EachFormatWritesItsOwnKindOfFile) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    struct Case {
        const char* format;
        const char* name;
        // WebP needs the wildcard: bytes 4 to 7 of a RIFF file hold its size, which depends on the
        // image.
        std::string magic; // the first bytes, '?' for any
    };
    const Case cases[] = {
        {"PNG", "a.png", "\x89PNG\r\n\x1a\n"},
        {"JPEG", "a.jpg", "\xff\xd8\xff"},
        {"WebP", "a.webp", "RIFF????WEBP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A folder for each format, so that the listing below can demand exactly one file, with
        // that format's extension.
        const auto out = dir / c.format;
        const ToolRun run =
            run_tool(dir, {"--options",
                           std::string(R"({"report": false, "image_format": ")") + c.format + "\"}",
                           "--output", out.string(), (dir / "a.pdf").string()});
        EXPECT_EQ(run.exit_code, 0) << run.text;
        ASSERT_EQ(list_names(out), std::vector<std::string>{c.name});
        const std::string bytes = read_file(out / c.name).substr(0, c.magic.size());
        // A file shorter than its signature stops here; otherwise the loop would compare only the
        // bytes it has and pass.
        ASSERT_EQ(bytes.size(), c.magic.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (c.magic[i] != '?') {
                EXPECT_EQ(bytes[i], c.magic[i]) << "byte " << i;
            }
        }
    }
}

TEST(BatchTool, ConvertsEachSourceAndReportsTheBatch) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{300, 300}, {300, 200}});
    make_pdf(dir / "b.pdf", {{300, 300}});
    // Given between the two good documents, so that b.pdf also shows that a failure does not end
    // the batch.
    write_file(dir / "broken.pdf", "%PDF-1.4 nothing else");
    const ToolRun run =
        run_tool(dir, {"--options", R"({"width": 300, "suffix": "_x", "report": false})",
                       "--output", (dir / "out").string(), (dir / "a.pdf").string(),
                       (dir / "broken.pdf").string(), (dir / "b.pdf").string()});
    EXPECT_EQ(run.exit_code, 1) << run.text; // one document failed
    // Three documents in argument order, then the batch state.
    ASSERT_EQ(run.lines.size(), 4u) << run.text;
    EXPECT_EQ(run.lines[0]["status"], "success");
    EXPECT_EQ(run.lines[0]["source"], (dir / "a.pdf").string());
    EXPECT_EQ(run.lines[0]["pages"], 2);
    EXPECT_EQ(run.lines[1]["status"], "failed");
    EXPECT_FALSE(run.lines[1]["error"].get<std::string>().empty());
    // The method is reported for a failed document too.
    EXPECT_EQ(run.lines[1]["method"], "PDF 原始排版");
    EXPECT_EQ(run.lines[2]["status"], "success");
    const json& state = run.lines[3];
    EXPECT_EQ(state["phase"], "已完成");
    EXPECT_EQ(state["total"], 3);
    EXPECT_EQ(state["done"], 3);
    EXPECT_EQ(state["success"], 2);
    EXPECT_EQ(state["failed"], 1);
    // Images, not pages: the two pages of a.pdf share one image and b.pdf adds the other.
    EXPECT_EQ(state["images"], 2);
    // Scripts read this line: its keys keep their order and the counters stay whole numbers.
    EXPECT_NE(run.text.find(R"({"phase":"已完成","total":3,"done":3,"success":2,"failed":1,)"
                            R"("images":2,"report":"","elapsed":)"),
              std::string::npos)
        << run.text;
    EXPECT_TRUE(state["elapsed"].is_number_float());
    EXPECT_EQ(list_names(dir / "out"), (std::vector<std::string>{"a_x.png", "b_x.png"}));
    EXPECT_TRUE(workspaces(dir).empty()) << "workspace left behind";
    EXPECT_NE(run.text.find(" ERROR 失败：broken.pdf · "), std::string::npos) << run.text;
}

TEST(BatchTool, JpegAndWebpSplitAtTheirLimits) {
    TestDir dir;
    // Text pages keep the child busy for several of the supervisor's event polls, so its split
    // message is relayed (events still queued when a child ends are dropped).
    std::vector<PageSpec> pages(10, PageSpec{595, 842, PageContent::Text});
    make_pdf(dir / "ten.pdf", pages);
    const ToolRun jpeg =
        run_tool(dir, {"--options", R"({"image_format": "JPEG", "report": false})", "--output",
                       (dir / "jpeg").string(), (dir / "ten.pdf").string()});
    ASSERT_EQ(jpeg.lines.size(), 2u) << jpeg.text;
    // The count in the JSON, the announcement in the log and the files on disk must agree on two
    // parts.
    EXPECT_EQ(jpeg.lines[0]["count"], 2);
    EXPECT_NE(jpeg.text.find(" INFO 长图将分为 2 张，每张最多 13,617 像素高，内容连续保留。"),
              std::string::npos)
        << jpeg.text;
    EXPECT_EQ(list_names(dir / "jpeg"), (std::vector<std::string>{"ten_001.jpg", "ten_002.jpg"}));
    const Pixels first = decode_image(dir / "jpeg" / "ten_001.jpg");
    const Pixels second = decode_image(dir / "jpeg" / "ten_002.jpg");
    EXPECT_EQ(first.width, 1232);
    EXPECT_EQ(first.height, 13617);
    // The first part is filled to the limit and the second takes the rest. Their sum equals the
    // reported height, so no row is lost or repeated at the cut.
    EXPECT_EQ(first.height + second.height, jpeg.lines[0]["height"].get<int>());

    // At 300 px wide an A4 page is about 425 rows high, so forty make roughly 17,000, just over
    // what one WebP image can hold.
    std::vector<PageSpec> many(40, PageSpec{595, 842, PageContent::Blank});
    make_pdf(dir / "forty.pdf", many);
    const ToolRun webp =
        run_tool(dir, {"--options", R"({"image_format": "WebP", "width": 300, "report": false})",
                       "--output", (dir / "webp").string(), (dir / "forty.pdf").string()});
    ASSERT_EQ(webp.lines.size(), 2u) << webp.text;
    EXPECT_EQ(list_names(dir / "webp"),
              (std::vector<std::string>{"forty_001.webp", "forty_002.webp"}));
    // The largest side the WebP format can store, so the first part is as high as it can be.
    EXPECT_EQ(decode_image(dir / "webp" / "forty_001.webp").height, 16383);
}

// A box 250–330 pt below the top of a 400 pt wide page, then an empty page, at 400 px: 96 rows
// of the first page (the box and 8 rows of paper above and below it) and one of the second.
TEST(BatchTool, TrimPagesCutsEveryPageToItsContent) {
    TestDir dir;
    ImagePage box{400, 600, {}};
    // PDF measures upwards from the bottom edge: the box covers 270 to 350 of 600, which is 250 to
    // 330 from the top.
    box.operators = "0 0 0 rg 100 270 200 80 re f\n";
    make_image_pdf(dir / "box.pdf", 0, 1, 1, {box, ImagePage{400, 600, {}}});
    const ToolRun run =
        run_tool(dir, {"--trim", "pages", "--width", "400", "--options", R"({"report": false})",
                       "--output", (dir / "out").string(), (dir / "box.pdf").string()});
    EXPECT_EQ(run.exit_code, 0) << run.text;
    ASSERT_EQ(list_names(dir / "out"), std::vector<std::string>{"box.png"});
    const Pixels image = decode_image(dir / "out" / "box.png");
    // 400 px of page and a margin of 16 on each side.
    EXPECT_EQ(image.width, 432);
    // From the top: margin, the trimmed first page, gap, the single row of the empty page, margin;
    // 145 rows in all.
    ASSERT_EQ(image.height, 16 + 96 + 16 + 1 + 16);
    ASSERT_FALSE(run.lines.empty()) << run.text;
    EXPECT_EQ(run.lines[0]["height"], image.height);
    const auto pixel = [&](int x, int y) {
        // Three bytes a pixel, packed into one number so that white is 0xffffff and black is 0.
        const std::uint8_t* p = image.row(y) + 3 * x;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // Column 216 is the middle of the page, inside the box. Within the trimmed page, rows 0 to 7
    // are paper, 8 to 87 box and 88 to 95 paper; the four checks sit on both sides of each edge,
    // so a shift by one row fails.
    EXPECT_EQ(pixel(216, 16 + 7), 0xffffff);
    EXPECT_EQ(pixel(216, 16 + 8), 0);
    EXPECT_EQ(pixel(216, 16 + 87), 0);
    EXPECT_EQ(pixel(216, 16 + 88), 0xffffff);
    EXPECT_EQ(pixel(216, 16 + 96 + 16), 0xffffff); // the empty page's one row
}

TEST(BatchTool, AKilledBatchTakesItsDocumentChildWithIt) {
    TestDir dir;
    // Long enough that the batch is still converting when the kill arrives.
    std::vector<PageSpec> pages(400, PageSpec{595, 842, PageContent::Text});
    make_pdf(dir / "killed-long.pdf", pages);
    const auto log = dir / "tool.log";
    Process p =
        start_tool(tool_environment(dir),
                   {"--output", (dir / "out").string(), (dir / "killed-long.pdf").string()}, log);
    std::vector<long> children;
    // Looks every 20 ms, for about ten seconds at most.
    for (int i = 0; i < 500 && children.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        children = processes_mentioning((dir / "killed-long.pdf").string());
        // The batch has the document's path on its own command line as well; without this it would
        // be taken for its child.
        std::erase(children, p.pid());
    }
    ASSERT_FALSE(children.empty()) << "the document child never started";
    ::kill(static_cast<pid_t>(p.pid()), SIGKILL);
    // The batch must be gone before the child is looked for, since its own command line also
    // mentions the document.
    ASSERT_TRUE(p.wait_for(5.0));
    EXPECT_TRUE(wait_none_mentioning((dir / "killed-long.pdf").string(), 3.0).empty())
        << "the document child outlived its batch";

    // Nothing ran the killed batch's clean-up: its workspace and staging folder are still
    // there, until the next batch finds their owner gone.
    const auto starting_with = [](const std::filesystem::path& folder, const std::string& prefix) {
        int n = 0;
        for (const auto& name : list_names(folder)) {
            n += name.starts_with(prefix) ? 1 : 0;
        }
        return n;
    };
    // Both leftovers must exist first, or the zero counts at the end would prove nothing about the
    // next batch.
    ASSERT_EQ(starting_with(dir / "tmp", "tessvane-batch-"), 1);
    ASSERT_EQ(starting_with(dir / "out", ".tessvane-"), 1);
    make_pdf(dir / "small.pdf", {{300, 300}});
    const ToolRun next = run_tool(dir, {"--options", R"({"report": false})", "--output",
                                        (dir / "out").string(), (dir / "small.pdf").string()});
    ASSERT_EQ(next.exit_code, 0) << next.text;
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "small.png"));
    EXPECT_EQ(starting_with(dir / "out", ".tessvane-"), 0);
    EXPECT_EQ(starting_with(dir / "tmp", "tessvane-batch-"), 0);
}

TEST(BatchTool, ARunningBatchKeepsItsFoldersWhileAnotherOneRuns) {
    TestDir dir;
    std::vector<PageSpec> pages(400, PageSpec{595, 842, PageContent::Text});
    make_pdf(dir / "running-long.pdf", pages);
    make_pdf(dir / "small.pdf", {{300, 300}});
    const auto log = dir / "running.log"; // the other run writes tool.log
    Process running =
        start_tool(tool_environment(dir),
                   {"--output", (dir / "out").string(), (dir / "running-long.pdf").string()}, log);
    // Two processes mention the document once the batch has started its child.
    for (int i = 0; i < 500 && processes_mentioning((dir / "running-long.pdf").string()).size() < 2;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto ours = [](const std::filesystem::path& folder) {
        std::vector<std::string> names = list_names(folder);
        // One filter serves both folders: workspaces carry the first prefix, staging folders the
        // second, and images and reports drop out.
        std::erase_if(names, [](const std::string& n) {
            return !n.starts_with("tessvane-batch-") && !n.starts_with(".tessvane-");
        });
        return names;
    };
    const auto before_tmp = ours(dir / "tmp");
    const auto before_out = ours(dir / "out");
    // With exactly one folder on each side, the later comparisons cannot succeed by matching two
    // empty lists.
    ASSERT_EQ(before_tmp.size(), 1u);
    ASSERT_EQ(before_out.size(), 1u);
    const ToolRun other = run_tool(dir, {"--options", R"({"report": false})", "--output",
                                         (dir / "out").string(), (dir / "small.pdf").string()});
    ASSERT_EQ(other.exit_code, 0) << other.text;
    // Equal names show two things: the running batch's folder was kept, and the second batch
    // removed its own.
    EXPECT_EQ(ours(dir / "tmp"), before_tmp) << "the running batch's workspace was touched";
    EXPECT_EQ(ours(dir / "out"), before_out) << "the running batch's staging folder was touched";
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "small.png"));
    // A terminal that closes stops the batch as SIGTERM does.
    ::kill(static_cast<pid_t>(running.pid()), SIGHUP);
    const ToolRun stopped = finish_tool(running, log);
    // The shell's convention for an end by signal: SIGHUP is 1, so 129.
    EXPECT_EQ(stopped.exit_code, 128 + SIGHUP) << stopped.text;
    // Unlike after SIGKILL, the batch can clean up here, so nothing waits for a later one.
    EXPECT_EQ(ours(dir / "tmp"), std::vector<std::string>{}) << "workspace left behind";
    EXPECT_EQ(ours(dir / "out"), std::vector<std::string>{}) << "staging folder left behind";
}

TEST(BatchTool, SigtermStopsTheBatchWithoutLeavingAnything) {
    TestDir dir;
    // Enough pages for a split, whose announcement the wait below looks for, and for rendering to
    // go on when the signal comes.
    std::vector<PageSpec> pages(150, PageSpec{595, 842, PageContent::Text});
    make_pdf(dir / "long.pdf", pages);
    make_pdf(dir / "next.pdf", {{300, 300}});
    const auto log = dir / "tool.log";
    Process p = start_tool(tool_environment(dir),
                           {"--output", (dir / "out").string(), (dir / "long.pdf").string(),
                            (dir / "next.pdf").string()},
                           log);
    // Wait until rendering has begun (the long image's split is announced just before), then
    // ask it to stop.
    for (int i = 0; i < 500 && read_file(log).find("长图将分为") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The announcement precedes rendering, so this pause moves the signal into the rendering
    // itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(static_cast<pid_t>(p.pid()), SIGTERM);
    const ToolRun run = finish_tool(p, log);
    EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.text;
    // The stopped document and the batch state; next.pdf was not begun and has no line.
    ASSERT_EQ(run.lines.size(), 2u) << run.text;
    EXPECT_EQ(run.lines[0]["status"], "cancelled");
    EXPECT_EQ(run.lines[1]["phase"], "已停止");
    // A cancelled document does not count as done.
    EXPECT_EQ(run.lines[1]["done"], 0);
    // Only the report stays, with the stopped document's row.
    const auto left = list_names(dir / "out");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("转换报告_", 0), 0u) << left[0];
    // The status sits between commas, so this matches a whole field of the report and not part of
    // a message.
    EXPECT_NE(read_file(dir / "out" / left[0]).find(",停止,"), std::string::npos);
    EXPECT_TRUE(workspaces(dir).empty()) << "workspace left behind";
}

TEST(BatchTool, TooLittleFreeSpaceFailsBeforeRendering) {
    TestDir dir;
    // The user is checked first, and then a trial run, since root inside a container may still be
    // denied a mount namespace.
    if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs root and mount namespaces to mount a small tmpfs";
    }
    std::vector<PageSpec> pages(5, PageSpec{595, 842, PageContent::Blank});
    make_pdf(dir / "five.pdf", pages);
    std::filesystem::create_directories(dir / "small");
    const auto log = dir / "tool.log";
    // 5 A4 pages at 1232 px need about 33 MB + 8 MB; the volume has 20 MB.
    const std::string script = "mount -t tmpfs -o size=20m tmpfs \"$1\" && exec \"$2\" "
                               "--output \"$1\" \"$3\"";
    // The mount exists only in the namespace made by unshare and disappears with its last process,
    // so the test has nothing to unmount. After the script, "sh" fills $0; the folder, the tool
    // and the document become $1, $2 and $3. Through exec the tool takes the shell's place, and
    // its exit code is the one collected.
    Process p =
        Process::start({{"unshare", "-m", "sh", "-c", script, "sh", (dir / "small").string(),
                         TESSVANE_BATCH_EXE, (dir / "five.pdf").string()},
                        log,
                        {},
                        true});
    const ToolRun run = finish_tool(p, log);
    ASSERT_EQ(run.lines.size(), 2u) << run.text;
    EXPECT_EQ(run.lines[0]["status"], "failed");
    // This exact message tells the early space check apart from a write that failed halfway.
    EXPECT_EQ(run.lines[0]["error"], "保存目录可用空间不足。");
}
