// The window's frame: the screen rule with the first size and font, the title, the menu bar's
// actions, web pages that the desktop refuses, and the help dialog.

#include "ui/app_identity.h"
#include "ui/qt_translations.h"
#include "ui/resources.h"
#include "ui/window_rules.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>

namespace tessvane {
namespace {

// Checks the window's rules in two ways: plain functions run over tables of boundary cases, and
// real windows made by the fixture are examined from outside. Pages and messages that a window
// sends to its desktop end up in the fixture's record, where the tests read them. Each fixture is
// declared before its window, so the record and the temporary folder outlive the window that uses
// them. The font and the translations belong to the whole application and therefore outlast the
// test that set them.
TEST(ScreenRule, CompactModeFontAndFirstSize) {
    struct Case {
        QSize available;
        bool compact;
        int points;
        QSize size;
    };
    // Compact mode ends only when the width reaches 1100 and the height 850: 1099 or 849 alone is
    // enough to keep it. The first size leaves 36 pixels of width and 44 of height free, capped at
    // 1080 × 680 in compact mode and 1080 × 790 otherwise. So 1100 × 850 gives 1064 wide, and 806
    // high is cut to 790.
    const Case cases[] = {
        {{1366, 728}, true, 9, {1080, 680}},   {{1920, 1040}, false, 10, {1080, 790}},
        {{800, 560}, true, 9, {764, 530}}, // 764 × 516 raised to the minimum height
        {{1100, 850}, false, 10, {1064, 790}}, {{1099, 1040}, true, 9, {1063, 680}},
        {{1920, 849}, true, 9, {1080, 680}},
    };
    for (const Case& c : cases) {
        // Two cases share the width 1920, so a failure there is told apart by its expected values.
        SCOPED_TRACE(c.available.width());
        const ui::ScreenLayout layout = ui::screen_layout(c.available);
        EXPECT_EQ(layout.compact, c.compact);
        // Needs no window: the helper asks the same screen rule for the mode and takes the point
        // size of that mode's layout font.
        EXPECT_EQ(test::start_font_points(c.available), c.points);
        EXPECT_EQ(layout.initial_size, c.size);
    }
}

TEST(MainWindowShell, SizesItselfToTheScreen) {
    struct Case {
        QSize screen;
        QSize size;
        int points;
        int log_minimum;
    };
    // The wide screen stands between two compact ones, so the last case also shows that a new
    // window sets the application font back from 10 points to 9.
    for (const Case& c :
         {Case{{1366, 728}, {1080, 680}, 9, 36}, Case{{1920, 1040}, {1080, 790}, 10, 90},
          Case{{800, 560}, {764, 530}, 9, 36}}) {
        test::WindowFixture fixture;
        // Must come before make_window(), which copies the screen size into the services it hands
        // to the window.
        fixture.screen = c.screen;
        auto window = fixture.make_window();
        EXPECT_EQ(window->size(), c.size);
        // The minimum is the same on every screen here; its height of 530 is what raises the first
        // size on the 800 × 560 screen.
        EXPECT_EQ(window->minimumSize(), QSize(760, 530));
        EXPECT_EQ(QApplication::font().pointSize(), c.points);
        EXPECT_EQ(QApplication::font().family(), QStringLiteral("Microsoft YaHei UI"));
        EXPECT_EQ(window->log_edit->minimumHeight(), c.log_minimum);
    }
}

TEST(MainWindowShell, TitleMenuAndFirstLogLine) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Tessvane - By Quorvin ") + ui::maker_display_address());
    // The title shows the address without its scheme, unlike the full address that the menu opens.
    EXPECT_FALSE(ui::maker_display_address().contains(QStringLiteral("://")));
    // "HH:MM:SS " and the line.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d 支持 PDF、TXT、Word、HTML "
                                   "等文档。选择路径后即可开始；详细功能请查看顶部使用说明。$"))
                    .match(window->log_edit->toPlainText())
                    .hasMatch());
    // The interval is already set in an idle window, but the timer must not run yet.
    EXPECT_FALSE(window->timer.isActive());
    EXPECT_EQ(window->timer.interval(), 120);
    EXPECT_TRUE(window->ui_assets.isValid());
    EXPECT_TRUE(QFileInfo(window->ui_assets.path()).fileName().startsWith("tessvane-ui-"));

    QMenuBar* bar = window->menuBar();
    // A native bar could be moved out of the window by the desktop; this one has to stay inside
    // it.
    EXPECT_FALSE(bar->isNativeMenuBar());
    const std::vector<std::pair<QString, QString>> expected = {
        {"使用说明", "查看每项参数的用途、操作步骤及实际示例。"},
        {"更多工具", "在默认浏览器打开Quorvin工具网站。"},
        {"BUG反馈", "在默认浏览器打开反馈工单页面，提交问题或需求。"},
    };
    std::vector<std::pair<QString, QString>> actions;
    for (QAction* action : bar->actions()) {
        actions.emplace_back(action->text(), action->toolTip());
        // No entry has a submenu, so triggering the action itself does the work, as the calls
        // below rely on.
        EXPECT_EQ(action->menu(), nullptr) << action->text().toStdString();
    }
    // The order matters beyond looks: the tests reach the actions by index, 0 for help, 1 for
    // tools and 2 for feedback.
    EXPECT_EQ(actions, expected);

    bar->actions()[1]->trigger();
    bar->actions()[2]->trigger();
    ASSERT_EQ(fixture.desktop.opened.size(), 2u);
    EXPECT_EQ(fixture.desktop.opened[0], QUrl(ui::maker_url()));
    // The ticket page is compared in parts, with its host taken from the maker's address, so the
    // two pages must stay on one host.
    EXPECT_EQ(fixture.desktop.opened[1].path(), QStringLiteral("/sys/user.php"));
    EXPECT_EQ(fixture.desktop.opened[1].query(), QStringLiteral("tab=tickets"));
    EXPECT_EQ(fixture.desktop.opened[1].host(), QUrl(ui::maker_url()).host());
    EXPECT_TRUE(fixture.desktop.messages.empty());
}

TEST(MainWindowShell, RefusedWebPageIsReportedWithItsAddress) {
    test::WindowFixture fixture;
    fixture.desktop.open_succeeds = false;
    auto window = fixture.make_window();
    window->menuBar()->actions()[1]->trigger();
    // One refused page gives exactly one message, with the program's name as title and the address
    // on a line of its own.
    ASSERT_EQ(fixture.desktop.messages.size(), 1u);
    EXPECT_EQ(fixture.desktop.messages[0].first, QStringLiteral("Tessvane"));
    EXPECT_EQ(fixture.desktop.messages[0].second,
              QStringLiteral("无法打开默认浏览器，请检查系统浏览器设置。\n") + ui::maker_url());
}

TEST(MainWindowShell, HelpOpensAModalDialogOwnedByTheWindow) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    QString title;
    bool modal = false;
    QWidget* parent = nullptr;
    // Has to be queued before the trigger, which blocks while the dialog is open. The values are
    // copied here because the dialog may be gone once the trigger returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            title = dialog->windowTitle();
            modal = dialog->isModal();
            parent = dialog->parentWidget();
            dialog->reject();
        }
    });
    window->menuBar()->actions()[0]->trigger();
    EXPECT_EQ(title, QStringLiteral("使用说明 · Tessvane"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, window.get());
}

TEST(Resources, FoundBesideTheProgramOrNamedThereWhenMissing) {
    const QString own = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("tessvane-resource-probe.txt");
    EXPECT_FALSE(ui::is_packaged()); // a build folder has no installed resource directory
    // A file that is found nowhere still gets a full path in the program's folder, not an empty
    // string.
    EXPECT_EQ(ui::resource_path(name), own + QLatin1Char('/') + name);
    QFile probe(own + QLatin1Char('/') + name);
    // Opening for writing creates the file, and an empty one is enough because only its presence
    // counts.
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.close();
    EXPECT_EQ(ui::resource_path(name), probe.fileName());
    probe.remove();
}

// The working folder is never a candidate: an installed program started by name from a folder
// that holds a file of a resource's name must not take it.
TEST(Resources, CandidatesNeverIncludeTheWorkingFolder) {
    struct Case {
        const char* resources;
        bool packaged;
        const char* started_as;
        QStringList expected;
    };
    // The resource folder comes first when there is one, then the program's folder. The folder in
    // the start name is added only in the packaged case /opt/t/Tessvane.EXE; the same kind of path
    // without packaging adds nothing. A bare tessvane.exe names no folder and must not be read as
    // the working one.
    const Case cases[] = {
        {"/usr/share/tessvane", true, "tessvane", {"/usr/share/tessvane", "/usr/bin"}},
        {"/usr/share/tessvane", true, "/usr/bin/tessvane", {"/usr/share/tessvane", "/usr/bin"}},
        {"", false, "./tessvane", {"/usr/bin"}},
        {"", false, "/opt/t/tessvane.exe", {"/usr/bin"}},
        {"", true, "/opt/t/Tessvane.EXE", {"/usr/bin", "/opt/t"}},
        {"", true, "tessvane.exe", {"/usr/bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started_as);
        EXPECT_EQ(ui::resource_candidates(QString::fromUtf8(c.resources), "/usr/bin", c.packaged,
                                          QString::fromUtf8(c.started_as)),
                  c.expected);
    }
}

// Qt's own dialogs and buttons speak the window's language.
TEST(QtTranslations, MessageBoxButtonsAndDialogsAreChinese) {
    // Has to precede the box, whose button texts are looked up when the buttons are made. ASSERT
    // stops here because the texts below mean nothing without the translations.
    ASSERT_TRUE(ui::install_qt_translations());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tessvane"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // No title is set, so this one comes from Qt's own translated texts.
    QColorDialog colours;
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("选择颜色"));
}

TEST(BackgroundButtonLook, TextColourFollowsLightness) {
    struct Case {
        QColor colour;
        const char* text;
    };
    // The greys 140 and 141 fix the limit: white text up to 140, dark text from 141. The red has a
    // channel at 255 but a lightness of only about 127, so it still gets white text, which rules
    // out a test on the brightest channel.
    const Case cases[] = {
        {QColor(0, 0, 0), "#ffffff"},          {QColor(255, 255, 255), "#243449"},
        {QColor(140, 140, 140), "#ffffff"},    {QColor(141, 141, 141), "#243449"},
        {QColor(0xf1, 0xf3, 0xf5), "#243449"}, {QColor(255, 0, 30), "#ffffff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::text_colour_on(c.colour), QString::fromLatin1(c.text)) << c.text;
    }
}

} // namespace
} // namespace tessvane
