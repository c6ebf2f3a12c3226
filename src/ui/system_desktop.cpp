#include "ui/desktop.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace tessvane::ui {
namespace {

class SystemDesktop final : public Desktop {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    }
    QStringList open_files(QWidget* parent, const QString& title, const QString& directory,
                           const QString& filter) override {
        return QFileDialog::getOpenFileNames(parent, title, directory, filter);
    }
    QString open_file(QWidget* parent, const QString& title, const QString& directory,
                      const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, title, directory, filter);
    }
    QString existing_directory(QWidget* parent, const QString& title,
                               const QString& directory) override {
        return QFileDialog::getExistingDirectory(parent, title, directory);
    }
    QString save_file(QWidget* parent, const QString& title, const QString& path,
                      const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, title, path, filter);
    }
    std::optional<QColor> colour(QWidget* parent, const QColor& initial,
                                 const QString& title) override {
        const QColor chosen = QColorDialog::getColor(initial, parent, title);
        if (!chosen.isValid()) {
            return std::nullopt;
        }
        return chosen;
    }
    bool open_url(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

std::unique_ptr<Desktop> system_desktop() {
    return std::make_unique<SystemDesktop>();
}

} // namespace tessvane::ui
