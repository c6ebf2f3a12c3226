// Real batches from the window, with document-job children started from the real program:
// followed on screen from "开始" to the end, stopped, and interrupted by closing the window.

#include "run_fixture.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "ui/app_identity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <fstream>

namespace tessvane {
namespace {

namespace fs = std::filesystem;
using test::make_pdf;
using test::qs;
using RunBatch = test::RunFixture;

// What the window showed at each poll.
struct Seen {
    QStringList phases; // status texts, repeats folded
    QStringList details;
    QStringList titles;
};

// Lists one level only. directory_iterator gives no fixed order, so the names are sorted, and
// without an error_code argument a missing folder throws and fails the test.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(RunBatch, ABatchIsFollowedFromStartToEnd) {
    make_pdf(root / "季度报告.pdf", std::vector<test::PageSpec>(3, test::PageSpec{}));
    window->source_edit->setText(qs(root / "季度报告.pdf"));
    window->output_edit->setText(qs(root / "out"));
    window->open_check->setChecked(true);

    Seen seen;
    // Samples the window on its own polling timer. The connection has no context object and holds
    // seen by reference, so it lasts as long as the timer, which must not tick once this body has
    // returned.
    QObject::connect(&window->timer, &QTimer::timeout, [&] {
        const QString phase = window->status_label->text();
        // Keeps a text only when it differs from the one before: 准备, 准备, 处理中 is stored as 准备, 处理中.
        // The isEmpty() test must come first, since last() needs a non-empty list.
        if (seen.phases.isEmpty() || seen.phases.last() != phase) {
            seen.phases << phase;
        }
        seen.details << window->detail_label->toolTip();
        seen.titles << window->windowTitle();
    });

    // click() runs the connected handler before it returns, and timer ticks need the event loop,
    // so the checks up to wait_for see the window as the start handler left it, before the first
    // poll.
    window->start_button->click();
    EXPECT_TRUE(locked());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("0% · ") + ui::app_title());
    // The parameters of the running batch can be looked at: the tab bar stays usable while every
    // field is locked.
    EXPECT_TRUE(window->tabs->isEnabled());
    EXPECT_TRUE(window->tabs->tabBar()->isEnabled());
    // Disabling the QTabWidget itself would disable its tab bar too, so the lock has to sit on the
    // single pages: every index can be selected while widget(i) is disabled.
    for (int i = 0; i < window->tabs->count(); ++i) {
        window->tabs->setCurrentIndex(i);
        EXPECT_EQ(window->tabs->currentIndex(), i);
        EXPECT_FALSE(window->tabs->widget(i)->isEnabled());
    }
    EXPECT_FALSE(window->width_spin->isEnabled());
    EXPECT_FALSE(window->page_range->isEnabled());
    EXPECT_EQ(window->start_button->text(), QStringLiteral("处理中"));
    EXPECT_EQ(window->status_label->text(), QStringLiteral("准备"));
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("正在建立任务…"));
    EXPECT_EQ(window->progress_bar->format(), QStringLiteral("0.0%"));
    EXPECT_TRUE(window->timer.isActive());
    // The settings were saved at the start.
    EXPECT_TRUE(fixture.settings()->value("options").toString().contains("\"open_output\": true"));
    EXPECT_EQ(fixture.settings()->value("sources").toString(), qs(root / "季度报告.pdf"));

    // The window sets worker back to null when it is through with a batch, so this is the sign of
    // the end. The final texts may be compared only after it.
    ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));

    // Phases in order, ending with the last one.
    const QStringList order = {"准备", "扫描中", "处理中", "已完成"};
    // The index may stay or grow but not fall. A poll can miss a short phase, so 准备, 处理中, 已完成
    // passes as 0, 2, 3, and a return to 扫描中 after 处理中 fails as 1 < 2.
    int last = -1;
    for (const QString& phase : seen.phases) {
        const int at = order.indexOf(phase);
        ASSERT_GE(at, last) << phase.toStdString();
        last = at;
    }
    EXPECT_TRUE(seen.phases.contains(QStringLiteral("处理中")));
    EXPECT_EQ(window->status_label->text(), QStringLiteral("已完成"));
    EXPECT_EQ(window->progress_bar->value(), 1000);
    EXPECT_EQ(window->progress_bar->format(), QStringLiteral("100.0%"));
    const QRegularExpression detail(
        QStringLiteral("^1/1 个 · \\d\\d:\\d\\d · 成功 1 个，失败 0 个，输出 1 张图片$"));
    EXPECT_TRUE(detail.match(window->detail_label->toolTip()).hasMatch())
        << window->detail_label->toolTip().toStdString();
    EXPECT_TRUE(std::any_of(seen.details.begin(), seen.details.end(), [](const QString& d) {
        return d.contains(QStringLiteral("季度报告.pdf"));
    }));
    EXPECT_EQ(window->count_label->text(), QStringLiteral("成功 1 · 失败 0 · 输出 1 张"));

    // Outside the window: the title carried the bar's whole percent during the batch and the
    // launcher showed the same, once per change, hidden at the end.
    const QRegularExpression titled(QStringLiteral("^(\\d+)% · ") +
                                    QRegularExpression::escape(ui::app_title()) + "$");
    // One tick with the bare title would fail, because the pattern demands digits and a percent
    // sign in front. app_title() is escaped so that its characters are matched literally.
    for (const QString& title : seen.titles) {
        EXPECT_TRUE(titled.match(title).hasMatch()) << title.toStdString();
    }
    EXPECT_EQ(window->windowTitle(), ui::app_title());
    const auto& launcher = fixture.desktop.launcher;
    ASSERT_GE(launcher.size(), 3u);
    EXPECT_EQ(launcher.front(), std::optional<double>(0.0));
    EXPECT_EQ(launcher[launcher.size() - 2], std::optional<double>(1.0));
    EXPECT_EQ(launcher.back(), std::nullopt);
    // The last entry is nullopt and must not be dereferenced, so the loop ends one before it. With
    // 0.0, 0.4, 1.0, nullopt it compares 0.0 < 0.4 and 0.4 < 1.0; the strict comparison also rules
    // out a repeated value.
    for (std::size_t i = 1; i + 1 < launcher.size(); ++i) {
        EXPECT_LT(*launcher[i - 1], *launcher[i]);
    }
    // The window was never shown, so never active: one notification says how the batch ended.
    ASSERT_EQ(fixture.desktop.notifications.size(), 1u);
    EXPECT_EQ(fixture.desktop.notifications[0].first, QStringLiteral("Tessvane · 已完成"));
    EXPECT_EQ(fixture.desktop.notifications[0].second,
              QStringLiteral("成功 1 个，失败 0 个，输出 1 张图片"));

    // Unlocked, with the enable rules applied again.
    EXPECT_TRUE(unlocked());
    EXPECT_FALSE(window->timer.isActive());
    EXPECT_FALSE(window->preserve->isEnabled());
    EXPECT_FALSE(window->quality->isEnabled());

    // The report line names a report that exists; the folder was opened.
    const QString log = window->log_edit->toPlainText();
    const QRegularExpression report_line(QStringLiteral("报告已保存：(.+\\.csv)$"),
                                         QRegularExpression::MultilineOption);
    const auto match = report_line.match(log);
    ASSERT_TRUE(match.hasMatch()) << log.toStdString();
    EXPECT_TRUE(fs::is_regular_file(match.captured(1).toStdString()));
    ASSERT_EQ(fixture.desktop.opened.size(), 1u);
    EXPECT_EQ(fixture.desktop.opened[0], QUrl::fromLocalFile(qs(root / "out")));
    EXPECT_TRUE(fs::is_regular_file(root / "out" / "季度报告.png"));
}

TEST_F(RunBatch, TheFolderOpensOnlyAfterASuccess) {
    // Only the header looks like a PDF, so the document fails. The batch itself still ends as 已完成,
    // and just the counts and the log tell of the failure.
    std::ofstream(root / "broken.pdf") << "%PDF-1.7 not really";
    window->source_edit->setText(qs(root / "broken.pdf"));
    window->output_edit->setText(qs(root / "out"));
    window->open_check->setChecked(true);
    window->start_button->click();
    ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));
    EXPECT_EQ(window->status_label->text(), QStringLiteral("已完成"));
    EXPECT_EQ(window->count_label->text(), QStringLiteral("成功 0 · 失败 1 · 输出 0 张"));
    EXPECT_TRUE(window->log_edit->toHtml().contains(QStringLiteral("#ff9fa8"))); // an error line
    EXPECT_TRUE(fixture.desktop.opened.empty());

    // A run with a success but the box unticked does not open it either.
    make_pdf(root / "good.pdf", {{200, 200}});
    window->source_edit->setText(qs(root / "good.pdf"));
    window->open_check->setChecked(false);
    window->start_button->click();
    ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));
    EXPECT_EQ(window->count_label->text(), QStringLiteral("成功 1 · 失败 0 · 输出 1 张"));
    EXPECT_TRUE(fixture.desktop.opened.empty());
}

TEST_F(RunBatch, NoNotificationWhileTheWindowIsActive) {
    std::ofstream(root / "broken.pdf") << "%PDF-1.7 not really";
    window->source_edit->setText(qs(root / "broken.pdf"));
    window->output_edit->setText(qs(root / "out"));
    window->show();
    window->activateWindow();
    // Activation arrives through the event loop. Without the wait the batch could end while the
    // window is still inactive, and a notification would be recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->start_button->click();
    ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));
    EXPECT_EQ(window->status_label->text(), QStringLiteral("已完成"));
    EXPECT_TRUE(fixture.desktop.notifications.empty());
    EXPECT_EQ(fixture.desktop.launcher.back(), std::nullopt);
    EXPECT_EQ(window->windowTitle(), ui::app_title());
}

TEST_F(RunBatch, AStopKeepsTheShareOfFinishedDocuments) {
    make_pdf(root / "a-first.pdf", {{200, 200}});
    // 400 pages keep this document running long enough for the stop to hit it, with one document
    // finished before it and one not begun.
    make_pdf(root / "b-long.pdf", std::vector<test::PageSpec>(400, test::PageSpec{}));
    make_pdf(root / "c-never.pdf", {{200, 200}});
    window->set_sources(
        {qs(root / "a-first.pdf"), qs(root / "b-long.pdf"), qs(root / "c-never.pdf")}, false);
    window->output_edit->setText(qs(root / "out"));
    window->open_check->setChecked(true);
    window->start_button->click();
    // last_state is empty until there is a state to show, so it is tested before it is read. done
    // == 1 while still processing means that a-first.pdf is finished and the batch has more to do.
    ASSERT_TRUE(wait_for([&] {
        return window->last_state && window->last_state->done == 1 &&
               window->last_state->phase == Phase::Processing;
    }));
    // The click only asks for the stop: the texts change at once, while the worker lives on until
    // the current document has been ended and cleaned up.
    window->stop_button->click();
    EXPECT_EQ(window->status_label->text(), QStringLiteral("停止中"));
    EXPECT_EQ(window->detail_label->text(),
              QStringLiteral("正在停止当前文档并清理临时输出，请稍候…"));
    EXPECT_FALSE(window->stop_button->isEnabled());

    ASSERT_TRUE(wait_for([&] { return window->worker == nullptr; }));
    EXPECT_EQ(window->status_label->text(), QStringLiteral("已停止"));
    // Only finished documents count: one of three is 1/3, shown as 33.3%. The bar's value is in
    // tenths of a percent, so it stands at 333. Pages already done of b-long.pdf add nothing.
    EXPECT_EQ(window->progress_bar->format(), QStringLiteral("33.3%"));
    EXPECT_EQ(window->progress_bar->value(), 333);
    EXPECT_TRUE(window->detail_label->toolTip().endsWith(
        QStringLiteral("已保留完成的图片，当前未完成的临时输出已清理")));
    EXPECT_TRUE(unlocked());
    // The box is ticked and one document succeeded, yet a stopped batch does not open the folder.
    EXPECT_TRUE(fixture.desktop.opened.empty());
    // Nothing half-written: the finished image and the report, no staging folder.
    for (const std::string& name : names_in(root / "out")) {
        EXPECT_TRUE(name == "a-first.png" || name.rfind("转换报告_", 0) == 0) << name;
    }
}

TEST_F(RunBatch, ClosingDuringABatchStopsItAndClosesAfterwards) {
    make_pdf(root / "long.pdf", std::vector<test::PageSpec>(400, test::PageSpec{}));
    window->source_edit->setText(qs(root / "long.pdf"));
    window->output_edit->setText(qs(root / "out"));
    window->open_check->setChecked(true);
    window->show();
    window->start_button->click();
    ASSERT_TRUE(wait_for(
        [&] { return window->last_state && window->last_state->phase == Phase::Processing; }));
    // A change after the start, which only the save at closing can have stored.
    window->suffix->setText(QStringLiteral("_关闭时"));

    // close() returns false because the window refuses the close event while the batch runs. It
    // stays visible, remembers the wish in pending_close and asks the worker to stop.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->pending_close);
    EXPECT_EQ(window->status_label->text(), QStringLiteral("停止中"));
    // No new run while the close is pending.
    window->start_button->click();

    // The window closes by itself once the worker is gone, so visibility is awaited here and
    // worker is checked after it.
    ASSERT_TRUE(wait_for([&] { return !window->isVisible(); }));
    EXPECT_EQ(window->worker, nullptr);
    EXPECT_EQ(window->status_label->text(), QStringLiteral("已停止"));
    EXPECT_TRUE(fixture.desktop.opened.empty());
    EXPECT_TRUE(
        fixture.settings()->value("options").toString().contains("\"suffix\": \"_关闭时\""));
    for (const std::string& name : names_in(root / "out")) {
        EXPECT_EQ(name.rfind("转换报告_", 0), 0u) << name;
    }
}

} // namespace
} // namespace tessvane
