// Run control: the checks before a start, the locked panel, polling the worker into the status,
// progress, detail and counts lines and the log view, stopping, finishing, opening the
// destination, exporting the log, and closing while a batch runs.

#include "base/texts.h"
#include "batch/batch_worker.h"
#include "model/job_context.h"
#include "model/paths.h"
#include "render/job_result.h"
#include "ui/app_identity.h"
#include "ui/image_preview.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/path_edit.h"
#include "ui/run_rules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>

#include <algorithm>

namespace tessvane::ui {

void MainWindow::start_run() {
    if (pending_close || (worker != nullptr && worker->isRunning())) {
        return;
    }
    const Options options = get_options();
    const auto checked = check_start(source_edit->text(), output_edit->text(), options);
    if (const auto* message = std::get_if<QString>(&checked)) {
        notify_input(*message);
        return;
    }
    const StartPlan& plan = std::get<StartPlan>(checked);

    save_settings();
    log_follower->follow();
    started_at = monotonic_seconds();
    last_state.reset();

    progress_bar->setValue(0);
    progress_bar->setFormat(QStringLiteral("0.0%"));
    status_label->setText(Texts::tr("准备"));
    detail_label->setToolTip(QString());
    detail_label->setText(Texts::tr("正在建立任务…"));
    count_label->setText(counts_text(BatchState{}));
    show_outside_progress(0.0);

    for (QWidget* widget : control_widgets) {
        widget->setEnabled(false);
    }
    start_button->setText(Texts::tr("处理中"));
    start_button->setEnabled(false);
    stop_button->setEnabled(true);

    worker = new BatchWorker(plan.paths, plan.output, options, this);
    {
        const std::lock_guard guard(document_images->lock);
        run_first_document = document_images->documents.size();
    }
    preview_button->setEnabled(false);
    worker->on_outcome = [images = document_images](const std::string&, const JobResult& result) {
        if (result.status != JobStatus::Success || result.outputs.empty()) {
            return;
        }
        QStringList paths;
        for (const std::string& path : result.outputs) {
            paths << QString::fromStdString(path);
        }
        const std::lock_guard guard(images->lock);
        images->documents.push_back(paths);
    };
    if (!child_command_.empty()) {
        worker->child_command = child_command_;
    }
    connect(worker, &QThread::finished, this, &MainWindow::finish_run);
    timer.start();
    worker->start();
}

void MainWindow::stop_run() {
    if (worker == nullptr || !worker->isRunning()) {
        return;
    }
    worker->stop();
    stop_button->setEnabled(false);
    status_label->setText(Texts::tr("停止中"));
    detail_label->setToolTip(QString());
    detail_label->setText(Texts::tr("正在停止当前文档并清理临时输出，请稍候…"));
}

void MainWindow::append_log(const QString& message, const QString& level,
                            const QString& timestamp) {
    const QString time = timestamp.isEmpty()
                             ? QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))
                             : timestamp;
    log_edit->append(log_line_html(message, level, time));
    log_follower->keep_up();
}

void MainWindow::refresh_progress() {
    if (worker == nullptr) {
        return;
    }
    const Snapshot snapshot = worker->snapshot();
    last_state = snapshot.state;
    const std::size_t shown = std::min<std::size_t>(snapshot.messages.size(), 200);
    for (std::size_t i = snapshot.messages.size() - shown; i < snapshot.messages.size(); ++i) {
        const Message& m = snapshot.messages[i];
        append_log(QString::fromStdString(m.text), QString::fromStdString(m.level),
                   QString::fromStdString(m.time));
    }

    const BatchState& state = snapshot.state;
    const double percent = progress_percent(state);
    progress_bar->setValue(progress_value(percent));
    progress_bar->setFormat(percent_text(percent));
    status_label->setText(Texts::tr(phase_text(state.phase)));
    show_outside_progress(percent);

    const double elapsed = worker->isRunning() ? monotonic_seconds() - started_at : state.elapsed;
    detail_label->setToolTip(detail_text(state, elapsed));
    elide_detail();
    count_label->setText(counts_text(state));
}

void MainWindow::finish_run() {
    refresh_progress();
    timer.stop();
    end_outside_progress(last_state);

    for (QWidget* widget : control_widgets) {
        widget->setEnabled(true);
    }
    sync_recursive(recursive->isChecked());
    sync_parameters();
    start_button->setText(Texts::tr("开始"));
    start_button->setEnabled(true);
    stop_button->setEnabled(false);
    preview_button->setEnabled(!last_images().isEmpty());

    if (worker == nullptr) {
        return;
    }
    if (last_state && !last_state->report.empty()) {
        append_log(qtext(Texts::tr("报告已保存：%1"), last_state->report));
    }
    if (!pending_close && worker->options.open_output && last_state &&
        last_state->phase == Phase::Finished && last_state->success != 0) {
        desktop_->open_url(QUrl::fromLocalFile(QString::fromStdString(worker->output)));
    }
    worker->deleteLater();
    worker = nullptr;
    if (pending_close) {
        close();
    }
}

void MainWindow::show_outside_progress(double percent) {
    const int whole = static_cast<int>(percent);
    if (whole == outside_percent) {
        return;
    }
    outside_percent = whole;
    setWindowTitle(QStringLiteral("%1% · ").arg(whole) + app_title());
    desktop_->launcher_progress(percent / 100.0);
}

void MainWindow::end_outside_progress(const std::optional<BatchState>& state) {
    outside_percent = -1;
    setWindowTitle(app_title());
    desktop_->launcher_progress(std::nullopt);
    if (state && !pending_close && !isActiveWindow()) {
        desktop_->notify(APP_NAME + QStringLiteral(" · ") + Texts::tr(phase_text(state->phase)),
                         QString::fromStdString(state->current));
    }
}

void MainWindow::show_idle_detail() {
    if (worker != nullptr || last_state) {
        return; // a run's last detail stays until the next run
    }
    detail_label->setToolTip(QString());
    if (source_edit->text().trimmed().isEmpty()) {
        detail_label->setText(Texts::tr("等待选择文档"));
    } else if (output_edit->text().trimmed().isEmpty()) {
        detail_label->setText(Texts::tr("等待选择保存目录"));
    } else {
        detail_label->setText(Texts::tr("准备就绪，点击“开始”转换"));
    }
}

void MainWindow::open_output() {
    const QString typed = output_edit->text().trimmed();
    const QString folder =
        typed.isEmpty() ? QString() : QString::fromStdString(expand_path(typed.toStdString()));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        notify_input(Texts::tr("保存目录尚不存在，请先选择目录或开始转换。"));
        return;
    }
    if (!desktop_->open_url(QUrl::fromLocalFile(folder))) {
        notify_input(qtext(Texts::tr("无法打开目录：%1"), folder));
    }
}

void MainWindow::export_logs() {
    const QString folder = output_edit->text().isEmpty() ? dialog_directory() : output_edit->text();
    const QString name = QStringLiteral("转换日志_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                         QStringLiteral(".txt");
    const QString target =
        desktop_->save_file(this, Texts::tr("导出最近 200 条日志"), QDir(folder).filePath(name),
                            Texts::tr("文本文件 (*.txt)"));
    if (target.isEmpty()) {
        return;
    }
    QString text = log_edit->toPlainText();
#ifdef _WIN32
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    QSaveFile file(target);
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        notify_input(qtext(Texts::tr("导出日志失败：%1"), file.errorString()));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (worker != nullptr && worker->isRunning()) {
        pending_close = true;
        stop_run();
        event->ignore();
        return;
    }
    save_settings();
    if (preview_dialog != nullptr) {
        preview_dialog->close();
    }
    event->accept();
}

void MainWindow::elide_detail() {
    const QString full = detail_label->toolTip();
    const int width = std::max(100, detail_label->width());
    detail_label->setText(detail_label->fontMetrics().elidedText(full, Qt::ElideMiddle, width));
}

} // namespace tessvane::ui
