#include "ui/path_edit.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/paths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <string>
#include <vector>

namespace tessvane::ui {
namespace {

QStringList local_paths(const QMimeData* data) {
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

} // namespace

QString format_source_list(const QStringList& paths) {
    std::vector<std::string> unique;
    QStringList seen;
    for (const QString& path : paths) {
        if (!seen.contains(path)) {
            seen << path;
            unique.push_back(path.toStdString());
        }
    }
    return QString::fromStdString(format_paths(unique));
}

QStringList parse_source_list(const QString& text, bool* ok) {
    QStringList paths;
    try {
        for (const std::string& path : parse_paths(text.toStdString())) {
            paths << QString::fromStdString(path);
        }
        *ok = true;
    } catch (const Error&) {
        *ok = false;
        paths.clear();
    }
    return paths;
}

PathEdit::PathEdit(bool directory_mode, QWidget* parent)
    : QLineEdit(parent), directory(directory_mode) {
    setAcceptDrops(true);
    setClearButtonEnabled(true);
    // The built-in clear button is only an icon; assistive technology gets a name for it.
    for (QToolButton* clear : findChildren<QToolButton*>()) {
        clear->setAccessibleName(Texts::tr("清空"));
    }
}

void PathEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !local_paths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void PathEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void PathEdit::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!mime->hasUrls()) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QStringList dropped = local_paths(mime);
    if (directory) {
        if (dropped.size() != 1 || !QFileInfo(dropped.first()).isDir()) {
            emit rejected(Texts::tr("保存位置请拖入一个文件夹。"));
            event->ignore();
            return;
        }
        setText(dropped.first());
    } else {
        if (dropped.isEmpty()) {
            event->ignore();
            return;
        }
        QStringList paths;
        if (event->keyboardModifiers().testFlag(Qt::ControlModifier)) {
            bool ok = false;
            paths = parse_source_list(text(), &ok);
        }
        paths << dropped;
        setText(format_source_list(paths));
    }
    setCursorPosition(0);
    event->acceptProposedAction();
}

} // namespace tessvane::ui
