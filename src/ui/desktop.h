#pragma once
// The window's way to the desktop: message boxes, file, folder and colour dialogs, opening web
// addresses and folders, the launcher's progress and notifications. The window owns one; the
// program uses the system's, tests install one that records the calls and answers the dialogs.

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
    // Shows a batch's progress (0 to 1) on the program's launcher entry, or hides it (nullopt).
    // Best effort: without a desktop that shows such progress nothing happens.
    virtual void launcher_progress(std::optional<double> fraction) = 0;
    // One passing desktop notification. Best effort, never waits for the desktop.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// The real desktop: QMessageBox, QFileDialog, QColorDialog and QDesktopServices.
std::unique_ptr<Desktop> system_desktop();

} // namespace tessvane::ui
