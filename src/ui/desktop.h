#pragma once
// The window's way to the desktop: message boxes, file, folder and colour dialogs, and opening
// web addresses and folders. The window owns one; the program uses the system's, tests install
// one that records the calls and answers the dialogs.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

namespace tessvane::ui {

class Desktop {
public:
    virtual ~Desktop() = default;

    // A modal information box with one OK button.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // Open-files dialog (several may be chosen); empty when cancelled.
    virtual QStringList open_files(QWidget* parent, const QString& title, const QString& directory,
                                   const QString& filter) = 0;
    // Open-file dialog (one file); empty when cancelled.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& directory,
                              const QString& filter) = 0;
    // Folder dialog; empty when cancelled.
    virtual QString existing_directory(QWidget* parent, const QString& title,
                                       const QString& directory) = 0;
    // Save-file dialog; empty when cancelled.
    virtual QString save_file(QWidget* parent, const QString& title, const QString& path,
                              const QString& filter) = 0;
    // Colour dialog without alpha channel; nullopt when cancelled.
    virtual std::optional<QColor> colour(QWidget* parent, const QColor& initial,
                                         const QString& title) = 0;
    // Asks the desktop to open a web address or a local folder; false when it refuses.
    virtual bool open_url(const QUrl& url) = 0;
};

// The real desktop: QMessageBox, QFileDialog, QColorDialog and QDesktopServices.
std::unique_ptr<Desktop> system_desktop();

} // namespace tessvane::ui
