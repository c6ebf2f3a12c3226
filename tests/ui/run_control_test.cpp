// Batches from the window: the checks before a start, a real batch with real child processes
// followed on screen to its end, a stop, closing during a batch, opening the destination,
// exporting the log, and the log view itself.

#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "run_fixture.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "ui/log_follower.h"
#include "ui/run_rules.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using ui::MainWindow;

using RunControl = test::RunFixture;
using test::make_pdf;
using test::qs;

TEST_F(RunControl, EveryStartCheckShowsItsMessageAndStartsNothing) {
    make_pdf(root / "a.pdf", {{200, 200}});
    fs::create_directories(root / "out");
    std::ofstream(root / "file.txt") << "x";
    const QString pdf = qs(root / "a.pdf");
    const QString out = qs(root / "out");

    struct Case {
        QString name, sources, destination;
        std::function<void(MainWindow&)> set;
        QString message;
    };
    // Each row breaks one rule and keeps the other inputs usable, so the message tells which check
    // refused. A program path that is a folder gets the same answer as a missing one, and in the
    // row where no path exists both listed sources are missing.
    std::vector<Case> cases = {
        {"array with a number",
         "[\"" + pdf + "\", 3]",
         out,
         {},
         "多路径必须是字符串数组，或用英文分号分隔。"},
        {"no path", "  ", out, {}, "请先输入、选择或拖入待处理的文档 / 文件夹。"},
        {"blank destination", pdf, "   ", {}, "请选择保存目录。"},
        {"bad page range", pdf, out,
         [](MainWindow& w) { w.page_range->setText(QStringLiteral("1-x")); },
         "页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。"},
        {"reversed page range", pdf, out,
         [](MainWindow& w) { w.page_range->setText(QStringLiteral("5-2")); },
         "页码区间的结束页不能小于开始页。"},
        {"missing LibreOffice", pdf, out,
         [&](MainWindow& w) { w.office_path->setText(qs(root / "no-soffice")); },
         "LibreOffice程序路径不存在，请重新选择或清空以自动查找。"},
        {"LibreOffice path is a folder", pdf, out,
         [&](MainWindow& w) { w.office_path->setText(out); },
         "LibreOffice程序路径不存在，请重新选择或清空以自动查找。"},
        {"missing browser", pdf, out,
         [&](MainWindow& w) { w.browser_path->setText(qs(root / "no-chrome")); },
         "浏览器程序路径不存在，请重新选择或清空以自动查找。"},
        {"no path exists",
         qs(root / "gone.pdf") + ";" + qs(root / "gone"),
         out,
         {},
         "所有输入路径均不存在，请检查后重试。"},
    };
    // One row per character, so an accepted one cannot hide behind a refused one. Besides the
    // printable characters, 0x01 and 0x1F stand for the control characters, near both ends of that
    // range.
    for (const QString& ch :
         {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(":"), QStringLiteral("\""),
          QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("|"), QStringLiteral("?"),
          QStringLiteral("*"), QString(QChar(0x01)), QString(QChar(0x1F))}) {
        // ch is a reference into the loop's list, which is gone when the lambdas run, so the
        // lambda captures it by value.
        cases.push_back({"suffix with " + ch, pdf, out,
                         [ch](MainWindow& w) { w.suffix->setText("_a" + ch + "b"); },
                         "名称后缀不能包含路径分隔符或文件名禁用字符。"});
    }
    // A destination below a file cannot be created; the system says why.
    cases.push_back(
        {"destination below a file",
         pdf,
         qs(root / "file.txt" / "out"),
         {},
         QStringLiteral("不是目录") + QStringLiteral("：") + qs(root / "file.txt" / "out")});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // One window serves every row. The reset undoes what the previous row's set did, so it has
        // to come before this row's own values.
        window->reset_options();
        window->source_edit->setText(c.sources);
        window->output_edit->setText(c.destination);
        if (c.set) {
            c.set(*window);
        }
        fixture.desktop.messages.clear();
        window->start_button->click();
        ASSERT_EQ(fixture.desktop.messages.size(), 1u);
        EXPECT_EQ(fixture.desktop.messages[0].first, QStringLiteral("Tessvane"));
        EXPECT_EQ(fixture.desktop.messages[0].second, c.message);
        EXPECT_EQ(window->worker, nullptr);
        EXPECT_TRUE(unlocked());
        EXPECT_EQ(window->status_label->text(), QStringLiteral("就绪"));
        EXPECT_FALSE(window->timer.isActive());
        // A refused start must not save anything either. The settings are shared by the rows, so a
        // key written in an earlier row would show here as well.
        EXPECT_TRUE(fixture.settings()->allKeys().isEmpty());
    }
}

// Runs `check` as an unprivileged user when the test runs as root (whose rights ignore a
// folder's mode), in a child process; returns what it returned.
std::string as_unprivileged(const std::function<std::string()>& check) {
    if (::geteuid() != 0) {
        return check();
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        return "pipe failed";
    }
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips destructors and exit handlers, so it does not
    // run the parent's cleanup, such as that of the test folder.
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string result = "could not drop rights";
        // The group goes first: after setuid the process no longer has the right to change its
        // group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            result = check();
        }
        (void)!::write(pipe_ends[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string result;
    char buffer[512];
    // read() returns 0 only when no write end is open any more, which is why the parent closes its
    // own before the loop. Reading to the end before waitpid also keeps a long text from filling
    // the pipe and blocking the child for good.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

TEST_F(RunControl, AnUnwritableDestinationIsRefusedWithTheSystemsText) {
    make_pdf(root / "a.pdf", {{200, 200}});
    // The modes below let another user enter the root and read the document, so only the
    // destination can be refused: 0555 allows listing and entering locked but not writing in it.
    fs::create_directories(root / "locked");
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "a.pdf").c_str(), 0644);
    ::chmod((root / "locked").c_str(), 0555);
    const QString denied = QStringLiteral("没有访问权限");
    for (const fs::path& destination : {root / "locked", root / "locked" / "new"}) {
        SCOPED_TRACE(destination.string());
        // check_start is called directly instead of through the window, since it may run in a
        // forked child from which only a string returns.
        const std::string message = as_unprivileged([&] {
            const auto checked = ui::check_start(qs(root / "a.pdf"), qs(destination), Options{});
            // A QString in the result is the refusal; get_if gives null for the other outcome,
            // which is reported as started and fails the comparison.
            const auto* text = std::get_if<QString>(&checked);
            return text != nullptr ? text->toStdString() : std::string("started");
        });
        EXPECT_EQ(QString::fromStdString(message), denied + QStringLiteral("：") + qs(destination));
    }
    // A default-constructed iterator is the end iterator, so equality means locked is still empty:
    // the check left no folder or trial file in it.
    EXPECT_EQ(fs::directory_iterator(root / "locked"), fs::directory_iterator());
    ::chmod((root / "locked").c_str(), 0755);
}

TEST_F(RunControl, BeforeTheFirstRunTheDetailLineSaysWhatIsMissing) {
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("等待选择文档"));
    window->source_edit->setText(qs(root / "a.pdf"));
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("等待选择保存目录"));
    window->output_edit->setText(qs(root / "out"));
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("准备就绪，点击“开始”转换"));
    window->source_edit->setText(QStringLiteral("  "));
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("等待选择文档"));

    // Paths restored from the settings count as chosen.
    window->source_edit->setText(qs(root / "a.pdf"));
    // The new window is built before the assignment destroys the old one, so the paths have to be
    // saved explicitly first.
    window->save_settings();
    window = make_window();
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("准备就绪，点击“开始”转换"));
}

TEST_F(RunControl, OpenOutputNeedsAnExistingFolder) {
    struct Case {
        QString text;
        bool opens;
    };
    fs::create_directories(root / "结果");
    for (const Case& c : {Case{"", false}, Case{"  ", false}, Case{qs(root / "missing"), false},
                          Case{" " + qs(root / "结果") + " ", true}}) {
        SCOPED_TRACE(c.text.toStdString());
        fixture.desktop.messages.clear();
        fixture.desktop.opened.clear();
        window->output_edit->setText(c.text);
        window->open_button->click();
        if (c.opens) {
            ASSERT_EQ(fixture.desktop.opened.size(), 1u);
            EXPECT_EQ(fixture.desktop.opened[0], QUrl::fromLocalFile(qs(root / "结果")));
            EXPECT_TRUE(fixture.desktop.messages.empty());
        } else {
            EXPECT_TRUE(fixture.desktop.opened.empty());
            ASSERT_EQ(fixture.desktop.messages.size(), 1u);
            EXPECT_EQ(fixture.desktop.messages[0].second,
                      QStringLiteral("保存目录尚不存在，请先选择目录或开始转换。"));
        }
    }
    // The field still holds the last row's text with its blanks, so the message below also shows
    // that the path is trimmed.
    fixture.desktop.open_succeeds = false;
    fixture.desktop.messages.clear();
    window->open_button->click();
    ASSERT_EQ(fixture.desktop.messages.size(), 1u);
    EXPECT_EQ(fixture.desktop.messages[0].second,
              QStringLiteral("无法打开目录：") + qs(root / "结果"));
}

TEST_F(RunControl, ExportWritesTheLogAsUtf8WithBom) {
    window->log_edit->clear();
    window->append_log(QStringLiteral("第一行 <a> & b"), QStringLiteral("INFO"),
                       QStringLiteral("01:02:03"));
    window->append_log(QStringLiteral("第二行"), QStringLiteral("ERROR"),
                       QStringLiteral("04:05:06"));
    window->output_edit->setText(qs(root));

    const fs::path target = root / "日志.txt";
    fixture.desktop.path_answers.push_back(qs(target));
    window->export_button->click();
    const test::DialogCall call = fixture.desktop.dialogs.back();
    EXPECT_EQ(call.kind, QStringLiteral("save_file"));
    EXPECT_EQ(call.title, QStringLiteral("导出最近 200 条日志"));
    EXPECT_EQ(call.filter, QStringLiteral("文本文件 (*.txt)"));
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(qs(root)) +
                                   QStringLiteral("/转换日志_\\d{8}_\\d{6}\\.txt$"))
                    .match(call.start)
                    .hasMatch())
        << call.start.toStdString();
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows: \xBF01 would be read as one number. The file holds time and text without the
    // level, markup characters are not escaped, and no newline ends it.
    EXPECT_EQ(test::read_file(target), "\xEF\xBB\xBF"
                                       "01:02:03 第一行 <a> & b\n04:05:06 第二行");

    // Cancelled: nothing written. Unwritable: the system's text.
    fs::remove(target);
    // The answer queue is empty by now, so the dialog counts as cancelled. The file of the earlier
    // export was removed first, since the check is that none exists.
    window->export_button->click();
    EXPECT_FALSE(fs::exists(target));
    fixture.desktop.path_answers.push_back(qs(root / "missing" / "日志.txt"));
    window->export_button->click();
    ASSERT_EQ(fixture.desktop.messages.size(), 1u);
    EXPECT_TRUE(fixture.desktop.messages[0].second.startsWith(QStringLiteral("导出日志失败：")));
    EXPECT_GT(fixture.desktop.messages[0].second.size(), 7);

    // An empty destination proposes the sources' folder.
    window->output_edit->clear();
    window->source_edit->setText(qs(root));
    window->export_button->click();
    EXPECT_TRUE(fixture.desktop.dialogs.back().start.startsWith(qs(root) + "/转换日志_"));
}

// The reader scrolls through the scroll bar's actions (wheel, keys, dragging); a resize, the
// compact switch and new lines only change its range.
TEST_F(RunControl, LogViewFollowsTheEndUnlessTheReaderScrolledAway) {
    window->resize(1200, 900);
    window->show();
    for (int i = 0; i < 150; ++i) {
        window->append_log(QStringLiteral("行 %1").arg(i));
    }
    QScrollBar* bar = window->log_edit->verticalScrollBar();
    // Layout and range changes can be pending, so events are handled first. maximum() > 0 is
    // needed because a log that fits the view has 0 == 0 and would pass for being at the end.
    const auto at_end = [bar] {
        QCoreApplication::processEvents();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    ASSERT_TRUE(at_end());

    // Shrinking the window, down to the compact layout, raises the maximum: still at the end.
    for (const QSize size : {QSize(1100, 800), QSize(900, 560), QSize(800, 500)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        EXPECT_TRUE(at_end());
        window->append_log(QStringLiteral("新行"));
        EXPECT_TRUE(at_end());
    }

    bar->triggerAction(QAbstractSlider::SliderPageStepSub); // the reader pages up
    // Paging must leave the view clearly away from the end, more than 4 pixels, since a position 3
    // pixels short still counts as the end further down.
    ASSERT_LT(bar->value(), bar->maximum() - 4);
    window->append_log(QStringLiteral("又一行"));
    window->resize(1200, 900);
    QCoreApplication::processEvents();
    // The text is laid out anew at the new width; the view stays away from the end.
    EXPECT_LT(bar->value(), bar->maximum() - 4);
    EXPECT_FALSE(window->log_follower->following());

    // With tracking on, setSliderPosition goes through a slider action, like a drag by the reader.
    // At 3 pixels from the end the view follows again, so the next line pulls it to the end.
    bar->setSliderPosition(bar->maximum() - 3); // dragged back to within a few pixels of the end
    window->append_log(QStringLiteral("再一行"));
    EXPECT_TRUE(at_end());

    // A new batch follows again, wherever the reader left the view.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    make_pdf(root / "a.pdf", {{200, 200}});
    window->source_edit->setText(qs(root / "a.pdf"));
    window->output_edit->setText(qs(root / "out"));
    window->start_button->click();
    // The view was left at the top, so being at the end afterwards shows that the batch start
    // turned following on again.
    ASSERT_TRUE(wait_for([this] { return unlocked(); }));
    EXPECT_TRUE(at_end());
}

TEST_F(RunControl, APollShowsTheNewest200Messages) {
    BatchWorker worker({qs(root).toStdString()}, (root / "out").string(), Options{});
    for (int i = 1; i <= 500; ++i) {
        worker.log("消息 " + std::to_string(i), i == 500 ? "WARN" : "INFO");
    }
    window->log_edit->clear();
    // The window takes a plain pointer to this local worker. It must be null again before the test
    // ends, because worker is destroyed then while the window lives on in the fixture.
    window->worker = &worker;
    window->refresh_progress();
    window->worker = nullptr;
    const QStringList lines = window->log_edit->toPlainText().split('\n');
    // Of 500 messages the newest 200 remain, 500 - 200 = 300 being dropped, so the first line is
    // number 301.
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" 消息 301")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" 消息 500")));
    EXPECT_TRUE(window->log_edit->toHtml().contains(QStringLiteral("#ffd58a")));
    EXPECT_EQ(window->status_label->text(), QStringLiteral("准备"));
    EXPECT_EQ(window->count_label->text(), QStringLiteral("成功 0 · 失败 0 · 输出 0 张"));
}

} // namespace
} // namespace tessvane
