// The window and tessvane-batch typeset text alike: the font field holds the family the engine
// resolves the default to, and a batch started from the window gives the tool's images at the
// tool's defaults.

#include "run_fixture.h"
#include "support/fixtures.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>
#include <vector>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::qs;
using TypesettingParity = test::RunFixture;

// The images of a destination folder (the report left out), by name.
std::vector<std::string> images_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(TypesettingParity, TheWindowTypesetsTextAsTheToolDoesAtItsDefaults) {
    // The field shows an installed family with Chinese glyphs, and the options carry it.
    const QString shown = window->font_family->currentFont().family();
    const QFontDatabase database;
    EXPECT_TRUE(database.families().contains(shown)) << shown.toStdString();
    EXPECT_TRUE(database.writingSystems(shown).contains(QFontDatabase::SimplifiedChinese))
        << shown.toStdString();
    EXPECT_EQ(window->font_family->lineEdit()->text(), shown);
    EXPECT_EQ(window->get_options().font_family, shown.toStdString());

    // Chinese and Latin mixed, over several pages and long enough lines to wrap.
    std::string text;
    for (int i = 1; i <= 120; ++i) {
        text += "Line " + std::to_string(i) + "：长图转换 Tessvane renders 中文与 English text, ";
        text += i % 7 == 0 ? std::string(12, 'x') + "混排测试，标点、数字 2024 与空格。\n" : "\n";
    }
    test::write_file(root / "混排.txt", text);

    window->source_edit->setText(qs(root / "混排.txt"));
    window->output_edit->setText(qs(root / "window"));
    window->start_button->click();
    ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));
    ASSERT_EQ(window->count_label->text(), QStringLiteral("成功 1 · 失败 0 · 输出 1 张"));

    const fs::path log = root / "tool.log";
    Process tool =
        test::start_tool({"TMPDIR=" + (root / "temp").string()},
                         {"--output", (root / "tool").string(), (root / "混排.txt").string()}, log);
    const test::ToolRun run = test::finish_tool(tool, log);
    ASSERT_EQ(run.exit_code, 0) << run.text;

    const std::vector<std::string> names = images_in(root / "window");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(images_in(root / "tool"), names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const test::Pixels from_window = test::decode_image(root / "window" / name);
        const test::Pixels from_tool = test::decode_image(root / "tool" / name);
        EXPECT_EQ(from_window.width, from_tool.width);
        ASSERT_EQ(from_window.height, from_tool.height);
        EXPECT_TRUE(from_window.rgb == from_tool.rgb);
    }
}

} // namespace
} // namespace tessvane
