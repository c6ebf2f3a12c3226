// The dialogs behind the path fields' browse buttons.

#include "base/texts.h"
#include "model/document_types.h"
#include "model/paths.h"
#include "ui/main_window.h"
#include "ui/path_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace tessvane::ui {

QString MainWindow::dialog_directory() const {
    bool ok = false;
    const QStringList paths = parse_source_list(source_edit->text(), &ok);
    if (!ok || paths.isEmpty()) {
        return QDir::homePath();
    }
    const QFileInfo first(paths.first());
    return first.isDir() ? first.filePath() : first.path();
}

void MainWindow::browse_files(bool append) {
    const QStringList files =
        desktop_->open_files(this, Texts::tr("选择一个或多个文档"), dialog_directory(),
                             QString::fromStdString(file_filter()));
    if (!files.isEmpty()) {
        set_sources(files, append);
    }
}

void MainWindow::browse_folder(bool append) {
    const QString folder =
        desktop_->existing_directory(this, Texts::tr("选择待处理文件夹"), dialog_directory());
    if (!folder.isEmpty()) {
        set_sources({folder}, append);
    }
}

void MainWindow::set_sources(const QStringList& paths, bool append) {
    QStringList all;
    if (append) {
        bool ok = false;
        all = parse_source_list(source_edit->text(), &ok);
    }
    all << paths;
    source_edit->setText(format_source_list(all));
    source_edit->setCursorPosition(0);
}

void MainWindow::browse_output() {
    const QString current = output_edit->text().trimmed();
    const QString start = current.isEmpty()
                              ? dialog_directory()
                              : QString::fromStdString(expand_path(current.toStdString()));
    const QString folder = desktop_->existing_directory(this, Texts::tr("选择保存目录"), start);
    if (!folder.isEmpty()) {
        output_edit->setText(folder);
        output_edit->setCursorPosition(0);
    }
}

void MainWindow::browse_engine(QLineEdit* edit) {
    const QString start = edit->text().isEmpty() ? dialog_directory() : edit->text();
#ifdef _WIN32
    const QString filter = Texts::tr("可执行程序 (*.exe);;所有文件 (*)");
#else
    const QString filter = Texts::tr("所有文件 (*)");
#endif
    const QString file = desktop_->open_file(this, Texts::tr("选择转换引擎程序"), start, filter);
    if (!file.isEmpty()) {
        edit->setText(file);
        edit->setCursorPosition(0);
    }
}

} // namespace tessvane::ui
