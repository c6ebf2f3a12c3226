// Engine choice for Office sources, LibreOffice lookup, and the built-in DOCX route end to end.

#include "platform/process.h"
#include "prepare/office_engine.h"
#include "support/test_dir.h"
#include "support/tool_run.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace tessvane;
using namespace tessvane::test;

// Checks the engine choice as a pure table: each row feeds an engine name, an extension and two
// availability flags to choose_office_route and compares the route that comes back. No document is
// read and no program is started, so the rows hold whatever is installed on the machine.
TEST(OfficeEngine, EveryRowOfTheEngineTable) {
    using R = OfficeRoute;
    // The two flags say whether Word and LibreOffice count as available, in the order
    // choose_office_route takes them. Swapping them would still compile, as both are bool.
    struct Row {
        const char* engine;
        const char* extension;
        bool word;
        bool libreoffice;
        R route;
    };
    // An engine chosen by name keeps its route even when its flag is false: "word" with ".xlsx"
    // and false, false still gives Word. With "auto" the flags decide: ".docx" goes to Word or
    // LibreOffice when one is available and to Builtin when neither is, while ".doc" then ends at
    // InstallWithWord. The "other" rows show that an unknown engine name gets an install route
    // even with both flags true.
    const Row rows[] = {
        {"word", ".xlsx", false, false, R::Word},
        {"word", ".docx", true, true, R::Word},
        {"auto", ".doc", true, false, R::Word},
        {"auto", ".rtf", true, true, R::Word},
        {"auto", ".odt", false, true, R::LibreOffice},
        {"auto", ".docx", false, true, R::LibreOffice},
        {"auto", ".docx", false, false, R::Builtin},
        {"auto", ".doc", false, false, R::InstallWithWord},
        {"auto", ".odt", false, false, R::InstallWithWord},
        {"auto", ".rtf", false, false, R::InstallWithWord},
        {"auto", ".xlsx", true, true, R::LibreOffice},
        {"auto", ".pptx", false, true, R::LibreOffice},
        {"auto", ".ods", true, false, R::InstallLibreOffice},
        {"auto", ".odp", false, false, R::InstallLibreOffice},
        {"libreoffice", ".docx", true, true, R::LibreOffice},
        {"libreoffice", ".xls", false, false, R::NoLibreOffice},
        {"builtin", ".docx", true, true, R::Builtin},
        {"builtin", ".docx", false, false, R::Builtin},
        {"builtin", ".xlsx", false, true, R::BuiltinNotDocx},
        {"builtin", ".doc", true, true, R::BuiltinNotDocx},
        {"other", ".docx", true, true, R::InstallWithWord},
        {"other", ".ppt", true, true, R::InstallLibreOffice},
    };
    for (const auto& r : rows) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // values identify the row that failed.
        EXPECT_EQ(choose_office_route(r.engine, r.extension, r.word, r.libreoffice), r.route)
            << r.engine << " " << r.extension << " word=" << r.word << " lo=" << r.libreoffice;
    }
    EXPECT_EQ(office_route_message(R::InstallWithWord),
              "此格式需要安装 LibreOffice 或 Microsoft Word（需支持 COM 自动化）。");
    EXPECT_EQ(office_route_message(R::InstallLibreOffice), "此格式需要安装 LibreOffice。");
}

TEST(OfficeEngine, FindOfficeHonoursACustomPathAndSearchesThePath) {
    TestDir dir;
    const auto fake = dir / "soffice";
    write_file(fake, "#!/bin/sh\nexit 0\n");
    // Grants the execute permission, without which a lookup that checks for runnable files would
    // pass the script over.
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    EXPECT_EQ(find_office(fake.string()), fake.string());
    // A custom path that leads nowhere gives an empty string, not an error.
    EXPECT_EQ(find_office((dir / "missing" / "soffice.exe").string()), "");

    const char* old_path = std::getenv("PATH");
    // Copied into a string before setenv, because the pointer from getenv may no longer be valid
    // once the variable changes.
    const std::string saved = old_path ? old_path : "";
    ::setenv("PATH", dir.path().c_str(), 1);
    // PATH now names just the test folder, so the fake script is the one soffice that the search
    // can find there.
    EXPECT_EQ(find_office(""), fake.string());
    ::setenv("PATH", saved.c_str(), 1);
}

namespace {

// Runs the batch tool on one source and waits for its result. The options are taken by value, so
// adding "report" leaves the caller's object unchanged.
ToolRun convert(const TestDir& dir, const std::filesystem::path& source, nlohmann::ordered_json o,
                const std::string& path_variable) {
    o["report"] = false;
    Process tool =
        start_tool({"PATH=" + path_variable},
                   {"--options", o.dump(), "--output", (dir / "out").string(), source.string()},
                   dir / "tool.log");
    return finish_tool(tool, dir / "tool.log");
}

// A search path that holds every program of /usr/bin except LibreOffice's.
std::string path_without_office(const TestDir& dir) {
    const auto bin = dir / "bin";
    std::filesystem::create_directories(bin);
    for (const auto& e : std::filesystem::directory_iterator("/usr/bin")) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 matches at the start of the name only, so this is a prefix test:
        // "soffice.bin" is left out and "sh" is kept.
        if (name.rfind("soffice", 0) != 0 && name.rfind("libreoffice", 0) != 0) {
            std::error_code ec;
            // The error_code overload does not throw, so a link that cannot be made is skipped and
            // the loop goes on.
            std::filesystem::create_symlink(e.path(), bin / name, ec);
        }
    }
    return bin.string();
}

} // namespace

TEST(OfficeEngine, DocxThroughTheBuiltInRouteBecomesALongImage) {
    if (find_program_on_path("chromium").empty()) {
        GTEST_SKIP() << "needs Chromium (chromium on the search path)";
    }
    TestDir dir;
    const auto docx = dir / "季度.总结.docx";
    // The archive holds word/document.xml alone, without the content types and relationship parts
    // of a full DOCX, so the route has to manage with that part.
    write_zip(docx, {{"word/document.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://"
                      "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
                      "<w:t>季度总结 Quarterly summary</w:t></w:r></w:p></w:body></w:document>"}});
    // "auto" without LibreOffice on the search path takes the built-in route with a warning;
    // "builtin" takes it whatever is installed.
    const std::string search_path = path_without_office(dir);
    for (const char* engine : {"auto", "builtin"}) {
        SCOPED_TRACE(engine);
        // Clears the previous engine's image, which would otherwise satisfy the existence check
        // below.
        std::filesystem::remove_all(dir / "out");
        const ToolRun run =
            convert(dir, docx, {{"office_engine", engine}, {"width", 400}}, search_path);
        // One line for the source plus one more. ASSERT stops here on a mismatch, before lines[0]
        // is read from what may be an empty list.
        ASSERT_EQ(run.lines.size(), 2u) << run.text;
        EXPECT_EQ(run.lines[0]["status"], "success") << run.text;
        EXPECT_EQ(run.lines[0]["method"], "内置 DOCX 兼容排版");
        EXPECT_NE(run.text.find(" WARN 使用内置 DOCX 兼容排版；"), std::string::npos) << run.text;
        EXPECT_TRUE(std::filesystem::exists(dir / "out" / "季度.总结.png"));
    }
}

// The sources are plain text under Office extensions, so the exact messages show that each run
// ended at the engine choice and not in a conversion of the content.
TEST(OfficeEngine, ChoicesThatCannotRunFailWithTheirMessages) {
    TestDir dir;
    write_file(dir / "sheet.xlsx", "not really a workbook");
    write_file(dir / "letter.docx", "not really a document");
    // The machine's own search path (LibreOffice on it when installed), or one without it.
    const char* machine_path = std::getenv("PATH");
    const std::string installed = machine_path ? machine_path : "/usr/bin:/bin";
    // No program can be found through a folder that does not exist, so LibreOffice is missing for
    // these cases even on a machine that has it.
    const std::string none = "/nonexistent";
    struct Case {
        std::filesystem::path source;
        nlohmann::ordered_json options;
        std::string search_path;
        std::string error;
    };
    const Case cases[] = {
        {dir / "sheet.xlsx",
         {{"office_engine", "builtin"}},
         installed,
         "内置 Office 兼容转换仅支持 DOCX；当前格式请选择 Word 或 LibreOffice。"},
        {dir / "letter.docx",
         {{"office_engine", "libreoffice"}},
         none,
         "未找到 LibreOffice，请安装后选择 soffice.exe 所在位置。"},
        {dir / "sheet.xlsx", {{"office_engine", "auto"}}, none, "此格式需要安装 LibreOffice。"},
        // "word" sends every Office format to Word, which needs COM automation.
        {dir / "sheet.xlsx",
         {{"office_engine", "word"}},
         installed,
         "Microsoft Word 引擎需要 Windows 的 COM 自动化支持；请改用 LibreOffice 或内置 DOCX "
         "引擎。"},
        {dir / "old.doc",
         {{"office_engine", "auto"}},
         none,
         "此格式需要安装 LibreOffice 或 Microsoft Word（需支持 COM 自动化）。"},
    };
    // The table above stores just the path, so it is enough that the file exists before the loop
    // starts.
    write_file(dir / "old.doc", "not really a document");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string() + " " + c.options.dump());
        std::filesystem::remove_all(dir / "out");
        const ToolRun run = convert(dir, c.source, c.options, c.search_path);
        ASSERT_EQ(run.lines.size(), 2u) << run.text;
        EXPECT_EQ(run.lines[0]["status"], "failed");
        EXPECT_EQ(run.lines[0]["error"], c.error);
    }
    // A custom path that does not exist never falls back to an installed LibreOffice: the
    // batch is refused before it starts, as the window's start refuses it.
    const std::string missing = (dir / "nowhere/soffice").string();
    const ToolRun refused =
        convert(dir, dir / "letter.docx",
                {{"office_engine", "libreoffice"}, {"office_path", missing}}, installed);
    // A refused batch differs from a failed document: it exits with 2 and prints no result lines,
    // whereas the cases above each give a "failed" line.
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_TRUE(refused.lines.empty());
    EXPECT_NE(refused.text.find("LibreOffice程序路径不存在，请重新选择或清空以自动查找。"),
              std::string::npos)
        << refused.text;
}
