/*
 * Implements the Desktop interface with Qt's standard dialogs, its URL opener and, outside
 * Windows, the session bus. Launcher progress and notifications share one bus connection, which is
 * tried at the first of either call; when that fails, both do nothing.
 */
#include "ui/app_identity.h"
#include "ui/desktop.h"
#include "ui/session_bus.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

#ifndef _WIN32
#include <QDBusConnection>
#endif

namespace tessvane::ui {
namespace {

class SystemDesktop final : public Desktop {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    }
    QStringList open_files(QWidget* parent, const QString& title, const QString& directory,
                           const QString& filter) override {
        // A cancelled dialog gives an empty list here and a null string in the three single-path
        // methods below.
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
        // Qt reports a cancelled colour dialog as an invalid colour; nullopt keeps that apart from
        // a real choice such as black.
        if (!chosen.isValid()) {
            return std::nullopt;
        }
        return chosen;
    }
    bool open_url(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    void launcher_progress(std::optional<double> fraction) override {
#ifndef _WIN32
        if (QDBusConnection* bus = session_bus()) {
            send_launcher_progress(*bus, DESKTOP_ID, fraction);
        }
#else
        (void)fraction;
#endif
    }
    void notify(const QString& summary, const QString& body) override {
#ifndef _WIN32
        if (QDBusConnection* bus = session_bus()) {
            send_notification(*bus, APP_NAME, DESKTOP_ID, summary, body);
        }
#else
        (void)summary;
        (void)body;
#endif
    }

private:
#ifndef _WIN32
    // The session bus, connected on first use; null when there is none to reach.
    QDBusConnection* session_bus() {
        if (!bus_tried_) {
            // Set before the attempt, so a failed one counts too: later calls don't repeat it, and
            // a bus that appears afterwards is not picked up by this object.
            bus_tried_ = true;
            // Must come before sessionBus(), because that call already connects.
            if (session_bus_expected()) {
                QDBusConnection bus = QDBusConnection::sessionBus();
                if (bus.isConnected()) {
                    bus_.emplace(bus);
                }
            }
        }
        // Points into this object's own member, so it is valid only as long as the object lives.
        return bus_ ? &*bus_ : nullptr;
    }

    bool bus_tried_ = false;
    std::optional<QDBusConnection> bus_;
#endif
};

} // namespace

// The caller owns the result, and the bus state lasts as long as it does.
std::unique_ptr<Desktop> system_desktop() {
    return std::make_unique<SystemDesktop>();
}

} // namespace tessvane::ui
