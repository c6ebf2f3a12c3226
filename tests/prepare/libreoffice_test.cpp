// Office sources converted by a real LibreOffice, end to end through tessvane-batch. The
// documents are made by LibreOffice itself from text, CSV and flat ODF files.

#include "prepare/html_printing.h"
#include "support/fixtures.h"
#include "support/office_fixture.h"
#include "support/process_probe.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace tessvane;
using namespace tessvane::test;
using json = nlohmann::ordered_json;

namespace {

#define REQUIRE_LIBREOFFICE()                                                                      \
    if (soffice_program().empty()) {                                                               \
        GTEST_SKIP() << "needs LibreOffice (soffice on the search path)";                          \
    }

// LibreOffice processes started for jobs of this test: their profile argument is a file URI
// inside the test's temporary folder, which no other process names in that form.
std::vector<long> office_processes(const TestDir& dir) {
    return processes_mentioning(file_uri(dir / "tmp"));
}

// Empty once no such process runs any more; a killed one may take a moment to finish dying.
std::vector<long> office_processes_left(const TestDir& dir) {
    return wait_none_mentioning(file_uri(dir / "tmp"), 5);
}

// Pixels clearly darker than the white page and the grey background: text or drawing.
long dark_pixels(const Pixels& image) {
    long dark = 0;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        if (image.rgb[i] < 100 && image.rgb[i + 1] < 100 && image.rgb[i + 2] < 100) {
            ++dark;
        }
    }
    return dark;
}

std::string rtf_lines(int count) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\n";
    for (int i = 1; i <= count; ++i) {
        rtf += "\\pard Line " + std::to_string(i) +
               " of a long letter that keeps the office "
               "suite busy for a while.\\par\n";
    }
    return rtf + "}\n";
}

} // namespace

TEST(LibreOffice, ConvertsEachOfficeFormatIntoALongImage) {
    REQUIRE_LIBREOFFICE();
    TestDir dir;
    const auto made = dir / "made";
    const auto profile = dir / "profile";
    std::filesystem::create_directories(made);
    write_file(made / "季度.总结.txt", "季度总结\nQuarterly summary, second line\n");
    write_file(made / "memo.txt", "备忘录 Memo\n");
    write_file(made / "notice.txt", "通知 Notice\n");
    write_file(made / "sheet.csv", "名称,数量\n苹果,3\nbanana,5\n");
    write_file(made / "slides.fodp", flat_presentation({"第一页 Slide one", "第二页 Slide two"}));
    const std::vector<std::filesystem::path> sources = {
        soffice_convert(profile, {made / "季度.总结.txt"}, "docx", made)[0],
        soffice_convert(profile, {made / "sheet.csv"}, "xlsx", made, "CSV:44,34,76,1")[0],
        soffice_convert(profile, {made / "slides.fodp"}, "pptx", made)[0],
        soffice_convert(profile, {made / "memo.txt"}, "odt", made)[0],
        soffice_convert(profile, {made / "notice.txt"}, "rtf", made)[0],
    };
    ASSERT_FALSE(HasFailure());

    // "auto" chooses LibreOffice for every format here: Word is never available off Windows.
    std::vector<std::string> args = {"--options", R"({"report":false,"width":800})", "--output",
                                     (dir / "out").string()};
    for (const auto& s : sources) {
        args.push_back(s.string());
    }
    Process tool = start_tool(tool_environment(dir), args, dir / "tool.log");
    const ToolRun run = finish_tool(tool, dir / "tool.log");
    ASSERT_EQ(run.lines.size(), sources.size() + 1) << run.text;

    std::map<std::string, json> by_source;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        by_source[run.lines[i]["source"].get<std::string>()] = run.lines[i];
    }
    const std::map<std::string, std::string> image_of = {
        {"季度.总结.docx", "季度.总结.png"}, {"sheet.xlsx", "sheet.png"},
        {"slides.pptx", "slides.png"},       {"memo.odt", "memo.png"},
        {"notice.rtf", "notice.png"},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.filename().string());
        const json& line = by_source[source.string()];
        ASSERT_EQ(line["status"], "success") << run.text;
        EXPECT_EQ(line["method"], "LibreOffice");
        const auto image = dir / "out" / image_of.at(source.filename().string());
        ASSERT_TRUE(std::filesystem::exists(image)) << run.text;
        EXPECT_GT(dark_pixels(decode_image(image)), 50) << "no text in the image";
    }
    EXPECT_EQ(by_source[sources[2].string()]["pages"], 2) << "one page per slide";
    // Every format went through the batch's shared LibreOffice, none through a start of its own.
    EXPECT_EQ(run.text.find("LibreOffice 常驻进程"), std::string::npos) << run.text;
    EXPECT_TRUE(office_processes_left(dir).empty()) << "LibreOffice outlived its document";
}

TEST(LibreOffice, BrokenAndProtectedFilesFailAndTheBatchGoesOn) {
    REQUIRE_LIBREOFFICE();
    TestDir dir;
    make_locked_odt(dir / "profile", dir / "locked.odt", "机密 secret", "pass word");
    ASSERT_FALSE(HasFailure());
    write_file(dir / "broken.xlsx", std::string("PK\x03\x04", 4) + "not a workbook at all");
    write_file(dir / "fine.rtf", rtf_lines(3));

    Process tool = start_tool(tool_environment(dir),
                              {"--options", R"({"report":false,"width":300})", "--output",
                               (dir / "out").string(), (dir / "locked.odt").string(),
                               (dir / "broken.xlsx").string(), (dir / "fine.rtf").string()},
                              dir / "tool.log");
    const ToolRun run = finish_tool(tool, dir / "tool.log");
    ASSERT_EQ(run.lines.size(), 4u) << run.text;
    const std::string no_pdf = "LibreOffice 未能转换该文件，请检查密码、文件完整性和格式。";
    EXPECT_EQ(run.lines[0]["status"], "failed");
    EXPECT_EQ(run.lines[0]["error"], no_pdf) << "a protected document has no PDF";
    EXPECT_EQ(run.lines[1]["status"], "failed");
    EXPECT_EQ(run.lines[1]["error"], no_pdf);
    EXPECT_EQ(run.lines[2]["status"], "success") << run.text;
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "fine.png"));
    // The batch's shared LibreOffice refused both without going away (no prompt, no crash).
    EXPECT_EQ(run.text.find("LibreOffice 常驻进程"), std::string::npos) << run.text;
    EXPECT_TRUE(office_processes_left(dir).empty()) << "LibreOffice outlived its document";
}

// A stand-in program named by office_path records what it is given and ends as told.
TEST(LibreOffice, TheProgramGetsItsArgumentsInOrderAndItsFailuresAreReported) {
    TestDir dir;
    const auto program = dir / "soffice";
    // It cannot serve a batch as its shared LibreOffice (it fails to prepare a profile), so each
    // document starts it on its own.
    write_file(program, "#!/bin/sh\n"
                        "case \"$*\" in *--terminate_after_init*) exit 1 ;; esac\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$ARGUMENTS_FILE\"; done\n"
                        "echo \"started with $# arguments\"\n"
                        "echo 'filter crashed' >&2\n"
                        "exit \"$EXIT_STATUS\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto source = dir / "季度.总结.doc";
    write_file(source, "old Word file");
    struct Case {
        const char* status;
        std::string error;
    };
    const Case cases[] = {
        // The output's tail follows the message.
        {"3", "转换引擎未生成有效文档。 started with 11 arguments\nfilter crashed"},
        // A normal end without the PDF.
        {"0", "LibreOffice 未能转换该文件，请检查密码、文件完整性和格式。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto recorded = dir / (std::string("arguments-") + c.status);
        auto environment = tool_environment(dir);
        environment.push_back("ARGUMENTS_FILE=" + recorded.string());
        environment.push_back(std::string("EXIT_STATUS=") + c.status);
        const json options = {{"report", false}, {"office_path", program.string()}};
        Process tool = start_tool(
            environment,
            {"--options", options.dump(), "--output", (dir / "out").string(), source.string()},
            dir / "tool.log");
        const ToolRun run = finish_tool(tool, dir / "tool.log");
        ASSERT_EQ(run.lines.size(), 2u) << run.text;
        EXPECT_EQ(run.lines[0]["status"], "failed");
        EXPECT_EQ(run.lines[0]["error"], c.error);

        std::vector<std::string> args;
        std::istringstream in(read_file(recorded));
        for (std::string line; std::getline(in, line);) {
            args.push_back(line);
        }
        ASSERT_EQ(args.size(), 11u);
        // The job's own profile and output folder, both inside its work folder.
        const std::string profile_prefix = "-env:UserInstallation=" + file_uri(dir / "tmp") + "/";
        EXPECT_EQ(args[0].rfind(profile_prefix, 0), 0u) << args[0];
        EXPECT_TRUE(args[0].ends_with("/office-profile")) << args[0];
        const std::vector<std::string> flags = {
            "--headless",  "--nologo",     "--nodefault", "--nofirststartwizard",
            "--norestore", "--convert-to", "pdf",         "--outdir"};
        EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.begin() + 9), flags);
        EXPECT_EQ(args[9].rfind((dir / "tmp").string() + "/", 0), 0u) << args[9];
        EXPECT_TRUE(args[9].ends_with("/office-output")) << args[9];
        // Same work folder (the test's folders need no percent-encoding).
        const std::string profile_path = args[0].substr(args[0].find("file://") + 7);
        EXPECT_EQ(profile_path.substr(0, profile_path.size() - std::strlen("/office-profile")),
                  args[9].substr(0, args[9].size() - std::strlen("/office-output")));
        EXPECT_EQ(args[10], source.string());
    }
}

// A stop and a time limit both end LibreOffice's whole process tree with the document, and
// what it left in its temporary folder goes with the document's work folder.
TEST(LibreOffice, StopAndTimeLimitEndTheOfficeProcesses) {
    REQUIRE_LIBREOFFICE();
    struct Case {
        const char* name;
        int timeout; // 0: the batch is stopped (SIGTERM) once LibreOffice has run for a while
        const char* status;
        std::string error; // empty: not compared (the child or the supervisor words a stop)
    };
    const Case cases[] = {
        {"stop", 0, "cancelled", ""},
        {"time limit", 3, "failed", "超过单文件时限 3 秒，可提高时限或设为 0 后重试。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        // About a thousand pages: several seconds of LibreOffice work.
        write_file(dir / "long.rtf", rtf_lines(40000));
        const json options = {{"report", false}, {"timeout", c.timeout}};
        Process tool = start_tool(tool_environment(dir),
                                  {"--options", options.dump(), "--output", (dir / "out").string(),
                                   (dir / "long.rtf").string()},
                                  dir / "tool.log");
        std::set<long> seen;
        std::chrono::steady_clock::time_point first_seen;
        bool stopped = false;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (tool.running() && std::chrono::steady_clock::now() < give_up) {
            for (long pid : office_processes(dir)) {
                if (seen.empty()) {
                    first_seen = std::chrono::steady_clock::now();
                }
                seen.insert(pid);
            }
            if (c.timeout == 0 && !stopped && !seen.empty() &&
                std::chrono::steady_clock::now() - first_seen > std::chrono::milliseconds(1500)) {
                ::kill(static_cast<pid_t>(tool.pid()), SIGTERM);
                stopped = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const ToolRun run = finish_tool(tool, dir / "tool.log");
        ASSERT_FALSE(seen.empty()) << "LibreOffice was never seen running\n" << run.text;
        ASSERT_EQ(run.lines.size(), 2u) << run.text;
        EXPECT_EQ(run.lines[0]["status"], c.status) << run.text;
        if (!c.error.empty()) {
            EXPECT_EQ(run.lines[0]["error"], c.error);
        }
        for (long pid : seen) {
            EXPECT_TRUE(wait_process_gone(pid, 5))
                << "LibreOffice process " << pid << " outlived the job";
        }
        EXPECT_TRUE(office_processes_left(dir).empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "out" / "long.png"));
        // LibreOffice's own temporary folder (lu*.tmp), which it removes only when it ends by
        // itself, is not left in the tool's temporary folder.
        std::string left;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("lu")) {
                left += name + " ";
            }
        }
        EXPECT_EQ(left, "") << "left in the temporary folder";
    }
}
