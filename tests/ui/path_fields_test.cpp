// The path fields: drops built as real drop events, the browse dialogs answered by the test's
// desktop, and the directory that every source dialog starts in.

#include "model/document_types.h"
#include "support/test_dir.h"
#include "ui/path_edit.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <fstream>

namespace tessvane {
namespace {

using ui::PathEdit;

class PathFields : public ::testing::Test {
protected:
    test::WindowFixture fixture;
    std::unique_ptr<ui::MainWindow> window = fixture.make_window();
    QString root = QString::fromStdString(fixture.dir.path().string());

    QString file(const QString& name) {
        const QString path = root + QLatin1Char('/') + name;
        std::ofstream(path.toStdString()) << "x";
        return path;
    }
    QString folder(const QString& name) {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    // Drops `urls` on `edit` as the desktop would; returns whether the drop was accepted.
    static bool drop(PathEdit* edit, const QList<QUrl>& urls, bool ctrl = false,
                     const QString& text = {}) {
        QMimeData mime;
        if (!urls.isEmpty()) {
            mime.setUrls(urls);
        }
        if (!text.isNull()) {
            mime.setText(text);
        }
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // A drop reaches the field only when it accepted the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, modifiers);
        enter.setAccepted(false);
        QApplication::sendEvent(edit, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, modifiers);
        event.setAccepted(false);
        QApplication::sendEvent(edit, &event);
        return event.isAccepted();
    }
};

TEST_F(PathFields, SourceDropsReplaceOrAppend) {
    const QString a = file("a.pdf"), b = file("b 文档.txt"), c = file("c.docx");
    PathEdit* source = window->source_edit;

    EXPECT_TRUE(drop(source, {QUrl::fromLocalFile(a)}));
    EXPECT_EQ(source->text(), a); // one path: the plain path, not an array
    EXPECT_EQ(source->cursorPosition(), 0);

    EXPECT_TRUE(
        drop(source, {QUrl::fromLocalFile(c), QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    EXPECT_EQ(source->text().toStdString(), "[\"" + c.toStdString() + "\", \"" + a.toStdString() +
                                                "\", \"" + b.toStdString() + "\"]");

    // Ctrl appends; a path already listed in the same form is listed once.
    source->setText(a);
    EXPECT_TRUE(drop(source, {QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)}, true));
    EXPECT_EQ(source->text().toStdString(),
              "[\"" + a.toStdString() + "\", \"" + b.toStdString() + "\"]");

    // Ctrl on a text that is not a path list: the dropped paths alone.
    source->setText(QStringLiteral("[1, 2]"));
    EXPECT_TRUE(drop(source, {QUrl::fromLocalFile(c)}, true));
    EXPECT_EQ(source->text(), c);

    // Web links are ignored.
    EXPECT_FALSE(drop(source, {QUrl(QStringLiteral("https://example.org/x.pdf"))}));
    EXPECT_EQ(source->text(), c);

    // Plain text is inserted where it lands.
    source->setText(QStringLiteral("/srv/"));
    source->setCursorPosition(5);
    drop(source, {}, false, QStringLiteral("docs"));
    EXPECT_TRUE(source->text().contains(QStringLiteral("docs")));
    EXPECT_EQ(source->text().size(), 9);
}

TEST_F(PathFields, DestinationTakesExactlyOneFolder) {
    const QString out = folder("输出"), other = folder("other"), doc = file("a.pdf");
    PathEdit* output = window->output_edit;

    EXPECT_TRUE(drop(output, {QUrl::fromLocalFile(out)}));
    EXPECT_EQ(output->text(), out);

    const QList<QList<QUrl>> refused = {
        {QUrl::fromLocalFile(doc)},
        {QUrl::fromLocalFile(out), QUrl::fromLocalFile(other)},
        {QUrl::fromLocalFile(root + QStringLiteral("/missing"))},
    };
    for (const auto& urls : refused) {
        fixture.desktop.messages.clear();
        EXPECT_FALSE(drop(output, urls));
        EXPECT_EQ(output->text(), out);
        ASSERT_EQ(fixture.desktop.messages.size(), 1u);
        EXPECT_EQ(fixture.desktop.messages[0].first, QStringLiteral("Tessvane"));
        EXPECT_EQ(fixture.desktop.messages[0].second, QStringLiteral("保存位置请拖入一个文件夹。"));
    }
}

TEST_F(PathFields, DialogsStartWhereTheSourcesAre) {
    const QString docs = folder("docs");
    const QString inside = file("docs/a.pdf");
    struct Case {
        QString text, start;
    };
    const Case cases[] = {
        {inside, docs},
        {docs, docs},
        {QString(), QDir::homePath()},
        {QStringLiteral("[1e400]"), QDir::homePath()},
        {QStringLiteral("[\"unterminated"), QDir::homePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        window->source_edit->setText(c.text);
        EXPECT_EQ(window->dialog_directory(), c.start);
    }

    // The file dialog: title, start and filter; cancelling changes nothing.
    window->source_edit->setText(inside);
    window->source_browse->menu()->actions()[0]->trigger();
    const test::DialogCall call = fixture.desktop.dialogs.back();
    EXPECT_EQ(call.kind, QStringLiteral("open_files"));
    EXPECT_EQ(call.title, QStringLiteral("选择一个或多个文档"));
    EXPECT_EQ(call.start, docs);
    EXPECT_EQ(call.filter, QString::fromStdString(FILE_FILTER));
    EXPECT_EQ(window->source_edit->text(), inside);
}

TEST_F(PathFields, BrowsedSourcesReplaceOrAppend) {
    const QString a = file("a.pdf"), b = file("b.pdf"), extra = folder("更多");
    QMenu* menu = window->source_browse->menu();

    fixture.desktop.file_answers.push_back({a, b});
    menu->actions()[0]->trigger(); // 选择文件（可多选）
    EXPECT_EQ(window->source_edit->text().toStdString(),
              "[\"" + a.toStdString() + "\", \"" + b.toStdString() + "\"]");

    fixture.desktop.path_answers.push_back(extra);
    menu->actions()[3]->trigger(); // 追加文件夹
    EXPECT_EQ(window->source_edit->text().toStdString(), "[\"" + a.toStdString() + "\", \"" +
                                                             b.toStdString() + "\", \"" +
                                                             extra.toStdString() + "\"]");
    EXPECT_EQ(fixture.desktop.dialogs.back().title, QStringLiteral("选择待处理文件夹"));

    fixture.desktop.file_answers.push_back({b});
    menu->actions()[2]->trigger(); // 追加文件: b is listed already
    EXPECT_EQ(window->source_edit->text().count(b), 1);

    // Appending to a malformed array keeps only the new folder.
    window->source_edit->setText(QStringLiteral("[\"a\", 3]"));
    fixture.desktop.path_answers.push_back(extra);
    menu->actions()[3]->trigger();
    EXPECT_EQ(window->source_edit->text(), extra);

    // Appending rewrites "~" in its expanded form.
    window->source_edit->setText(QStringLiteral("~/报告.pdf"));
    window->set_sources({a}, true);
    EXPECT_EQ(window->source_edit->text().toStdString(),
              "[\"" + (QDir::homePath() + QStringLiteral("/报告.pdf")).toStdString() + "\", \"" +
                  a.toStdString() + "\"]");

    fixture.desktop.path_answers.push_back(extra);
    menu->actions()[1]->trigger(); // 选择文件夹 replaces
    EXPECT_EQ(window->source_edit->text(), extra);
    EXPECT_EQ(window->source_edit->cursorPosition(), 0);
}

TEST_F(PathFields, DestinationAndEngineDialogs) {
    const QString out = folder("out"), docs = folder("docs");
    window->source_edit->setText(docs);

    // An empty destination starts at the sources' folder; a typed one at its expanded form.
    fixture.desktop.path_answers.push_back(out);
    window->output_browse->click();
    EXPECT_EQ(fixture.desktop.dialogs.back().title, QStringLiteral("选择保存目录"));
    EXPECT_EQ(fixture.desktop.dialogs.back().start, docs);
    EXPECT_EQ(window->output_edit->text(), out);
    window->output_edit->setText(QStringLiteral("  ~/长图 "));
    window->output_browse->click(); // cancelled
    EXPECT_EQ(fixture.desktop.dialogs.back().start, QDir::homePath() + QStringLiteral("/长图"));
    EXPECT_EQ(window->output_edit->text(), QStringLiteral("  ~/长图 "));

    // The engine dialogs: every file, starting at the field's text or the sources' folder.
    fixture.desktop.path_answers.push_back(QStringLiteral("/usr/bin/soffice"));
    window->browse_engine(window->office_path);
    test::DialogCall call = fixture.desktop.dialogs.back();
    EXPECT_EQ(call.kind, QStringLiteral("open_file"));
    EXPECT_EQ(call.title, QStringLiteral("选择转换引擎程序"));
    EXPECT_EQ(call.filter, QStringLiteral("所有文件 (*)"));
    EXPECT_EQ(call.start, docs);
    EXPECT_EQ(window->office_path->text(), QStringLiteral("/usr/bin/soffice"));

    window->browser_path->setText(QStringLiteral("/opt/chrome "));
    auto buttons = window->browser_path->parentWidget()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click(); // cancelled
    EXPECT_EQ(fixture.desktop.dialogs.back().start, QStringLiteral("/opt/chrome "));
    EXPECT_EQ(window->browser_path->text(), QStringLiteral("/opt/chrome "));
}

} // namespace
} // namespace tessvane
