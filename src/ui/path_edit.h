#pragma once
// A path field that takes typing, drag and drop: in source mode any number of files and folders
// (a drop replaces the text, a drop with Ctrl held appends), in directory mode exactly one
// folder.

#include <QLineEdit>
#include <QString>
#include <QStringList>

namespace tessvane::ui {

class PathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PathEdit(bool directory = false, QWidget* parent = nullptr);

    const bool directory;

signals:
    // A drop was refused (directory mode); the text says why.
    void rejected(const QString& message);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The source list `paths`, without repeated entries (first kept), as the field writes it: one
// path as it is, several as a JSON array.
QString format_source_list(const QStringList& paths);

// The paths of a source text, expanded and absolute as a batch reads them; empty with `ok` false
// when the text is not a path list.
QStringList parse_source_list(const QString& text, bool* ok);

} // namespace tessvane::ui
