// The usage instructions: the dialog's sizes by screen, its guide view and the two codes with
// their captions and fallback, and the guide's title, headings, lead-ins and closing words.

#include "ui/usage_instructions.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace tessvane {
namespace {

// Tries the size rule as a plain function, then builds the dialog on a given screen size, then
// opens it through the window's menu, and last examines the guide's HTML without any window. The
// direct test puts an image file beside the program before the dialog is built, because the dialog
// takes its codes from there. The menu test answers the modal dialog from a timer and keeps what
// it saw in local variables, which are checked once the menu action has returned.
TEST(UsageInstructions, SizesFollowTheScreen) {
    struct Case {
        QSize available, initial, minimum;
        int side;
    };
    // The expected sizes leave 40 pixels of width and 50 of height free, up to 820 × 720: 728 − 50
    // gives 678, and 560 × 420 gives 520 × 370. In that smallest case the minimum drops from 540 ×
    // 410 to the initial size, so it never exceeds it. The code's side is 128 at height 750 and
    // 112 at 728.
    for (const Case& c : {Case{{1920, 1040}, {820, 720}, {540, 410}, 128},
                          Case{{1366, 728}, {820, 678}, {540, 410}, 112},
                          Case{{560, 420}, {520, 370}, {520, 370}, 112},
                          Case{{1000, 750}, {820, 700}, {540, 410}, 128}}) {
        const ui::UsageDialogLayout layout = ui::usage_dialog_layout(c.available);
        EXPECT_EQ(layout.initial, c.initial);
        EXPECT_EQ(layout.minimum, c.minimum);
        EXPECT_EQ(layout.image_side, c.side);
    }
}

TEST(UsageInstructions, GuideViewAndCodesWithTheirFallback) {
    // One code beside the program, the other missing.
    const QString own = QCoreApplication::applicationDirPath();
    // Larger than the 112 pixels expected below, so the dialog has to scale it down.
    QImage code(300, 300, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    code.fill(Qt::black);
    ASSERT_TRUE(code.save(own + QStringLiteral("/dashang.jpg")));
    // A file left in the program's folder would hide the fallback that the second code must show.
    QFile::remove(own + QStringLiteral("/haoyou.jpg"));

    ui::UsageInstructions dialog(nullptr, QSize(1366, 728));
    // The picture was already read while the dialog was built. Removing the file before the first
    // ASSERT below means that an early end of the test cannot leave it behind.
    QFile::remove(own + QStringLiteral("/dashang.jpg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("使用说明 · Tessvane"));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_EQ(dialog.size(), QSize(820, 678));
    EXPECT_EQ(dialog.minimumSize(), QSize(540, 410));

    // The object name is also the selector of the style rule QTextEdit#tutorial, so renaming the
    // view would lose its style.
    auto* guide = dialog.findChild<QTextEdit*>(QStringLiteral("tutorial"));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isReadOnly());
    EXPECT_EQ(guide->toolTip(),
              QStringLiteral("完整操作教程，可滚动阅读或选择复制；下方二维码始终显示。"));
    EXPECT_TRUE(guide->toPlainText().startsWith(QStringLiteral("把文档整理成可连续阅读的长图")));

    std::vector<QLabel*> images;
    std::vector<QLabel*> captions;
    // Labels with the scan prefix in their tool tip are the codes, and every other label counts as
    // a caption. A further label anywhere in the dialog would therefore break the counts below.
    // Index 0 is the tip code and index 1 the feedback code in both lists.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        (label->toolTip().startsWith(QStringLiteral("使用手机扫码：")) ? images : captions)
            .push_back(label);
    }
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0]->text(), QStringLiteral("觉得软件不错，打赏一下吧。"));
    EXPECT_EQ(captions[1]->text(), QStringLiteral("BUG反馈，程序定制。"));
    EXPECT_TRUE(captions[1]->wordWrap());
    EXPECT_EQ(images[0]->toolTip(), QStringLiteral("使用手机扫码：觉得软件不错，打赏一下吧。"));
    EXPECT_EQ(images[1]->toolTip(), QStringLiteral("使用手机扫码：BUG反馈，程序定制。"));
    ASSERT_FALSE(images[0]->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(images[0]->pixmap(Qt::ReturnByValue).size(), QSize(112, 112));
    EXPECT_EQ(images[0]->height(), 112);
    // The missing file gives words in place of a picture, held to the same 112 pixels of height as
    // a real code on this screen.
    EXPECT_EQ(images[1]->text(), QStringLiteral("二维码暂不可用"));
    EXPECT_EQ(images[1]->maximumHeight(), 112);
}

TEST(UsageInstructions, TheMenuOpensItModallyWithTheWindowsStyle) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    QString title;
    QString sheet;
    // Queued before the trigger, because the trigger does not return until the dialog closes; the
    // dialog's own event loop runs this, and reject() ends that loop.
    QTimer::singleShot(0, [&] {
        if (auto* dialog =
                qobject_cast<ui::UsageInstructions*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            // The style sheet is read from the parent window: Qt passes a widget's sheet on to its
            // children, dialogs included.
            sheet = dialog->parentWidget()->styleSheet();
            dialog->reject();
        }
    });
    window->menuBar()->actions()[0]->trigger();
    EXPECT_EQ(title, QStringLiteral("使用说明 · Tessvane"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QTextEdit#tutorial { background:white;")));
}

TEST(UsageGuide, TitleHeadingsLeadInsAndClosingWords) {
    const QString html = ui::usage_guide_html();
    ASSERT_FALSE(html.isEmpty());
    QStringList headings;
    // The \1 makes the closing tag match the opening level, and the lazy .*? stops at the first
    // such tag, so neighbouring headings stay apart. Capture 1 is the level, capture 2 the text.
    for (auto it = QRegularExpression(QStringLiteral("<h([23])>(.*?)</h\\1>")).globalMatch(html);
         it.hasNext();) {
        headings << it.next().captured(2);
    }
    EXPECT_EQ(headings,
              (QStringList{"把文档整理成可连续阅读的长图", "一、快速开始", "二、路径与目录",
                           "三、图片输出参数", "四、排版与范围参数", "五、转换与任务参数",
                           "六、控制、进度与日志", "七、实际应用示例", "八、常见处理建议"}));

    QStringList bold;
    for (auto it = QRegularExpression(QStringLiteral("<b>(.*?)</b>")).globalMatch(html);
         it.hasNext();) {
        bold << it.next().captured(1);
    }
    // The whole list is compared, so the order counts and any further bold text in the guide fails
    // the test. Some entries, such as 质量, have no colon inside the bold part.
    const QStringList lead_ins = {"单文件与多文件：",
                                  "遍历子目录：",
                                  "保持原路径结构：",
                                  "重名保护：",
                                  "格式：",
                                  "质量",
                                  "尺寸方式：",
                                  "页间距 / 外边距：",
                                  "背景颜色",
                                  "分段高度：",
                                  "空白裁剪：",
                                  "名称后缀：",
                                  "页码范围：",
                                  "纸张 / 方向：",
                                  "页边距：",
                                  "字体 / 字号 / 行距：",
                                  "文本编码：",
                                  "文档密码：",
                                  "Office 引擎：",
                                  "内置 DOCX：",
                                  "LibreOffice / 浏览器路径：",
                                  "网页等待：",
                                  "允许网页联网：",
                                  "单文件时限：",
                                  "图像内存：",
                                  "格式筛选：",
                                  "生成报告 / 完成后打开目录：",
                                  "开始：",
                                  "停止：",
                                  "进度：",
                                  "日志：",
                                  "示例 1 · 课程归档：",
                                  "示例 2 · 合同节选：",
                                  "示例 3 · 中文资料：",
                                  "示例 4 · 网页和 Word："};
    EXPECT_EQ(bold, lead_ins);

    // Five numbered steps under the first heading.
    const int list = html.indexOf(QStringLiteral("<ol>"));
    // A missing list gives index −1, which is never greater than the heading's index, so this also
    // proves that the list exists before mid() uses the position.
    ASSERT_GT(list, html.indexOf(QStringLiteral("一、快速开始")));
    EXPECT_EQ(html.mid(list, html.indexOf(QStringLiteral("</ol>")) - list).count("<li>"), 5);

    QTextDocument document;
    // Passing through a document drops the tags and resolves entities, so the checks below see the
    // text as a reader does.
    document.setHtml(html);
    const QString text = document.toPlainText().trimmed();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("顶部“更多工具”打开Quorvin工具网站；“BUG反馈”打开工单页面。"
                                     "二维码支持打赏、反馈和程序定制。")));
    // Quotation marks are the full-width ones, in pairs.
    EXPECT_EQ(text.count(QChar(0x201C)), text.count(QChar(0x201D)));
    // Without this, a guide with no quotation marks would pass the pair check as 0 equal to 0.
    EXPECT_GT(text.count(QChar(0x201C)), 10);
}

} // namespace
} // namespace tessvane
