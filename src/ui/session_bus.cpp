/*
 * Decides from two environment values whether a session bus is there to connect to, and builds the
 * two one-way D-Bus messages that go over it. The senders take a connection their caller has
 * already opened.
 */
#include "ui/session_bus.h"

#include <QFileInfo>
#include <QtGlobal>

#ifndef _WIN32
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

#include <algorithm>

namespace tessvane::ui {

bool session_bus_expected(const QString& bus_address, const QString& runtime_dir) {
    if (!bus_address.isEmpty()) {
        return true;
    }
    // The empty folder is ruled out first, since the path would otherwise become "/bus" at the
    // file system's root.
    return !runtime_dir.isEmpty() && QFileInfo(runtime_dir + QStringLiteral("/bus")).exists();
}

bool session_bus_expected() {
#ifdef _WIN32
    return false;
#else
    return session_bus_expected(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                qEnvironmentVariable("XDG_RUNTIME_DIR"));
#endif
}

#ifndef _WIN32

void send_launcher_progress(QDBusConnection& bus, const QString& desktop_id,
                            std::optional<double> fraction) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/quorvin/Tessvane/launcher"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    // Without a fraction the value sent is 0 and progress-visible is false; a fraction of 1.2 goes
    // out as 1.
    properties.insert(QStringLiteral("progress"), std::clamp(fraction.value_or(0.0), 0.0, 1.0));
    properties.insert(QStringLiteral("progress-visible"), fraction.has_value());
    signal << QStringLiteral("application://") + desktop_id + QStringLiteral(".desktop")
           << properties;
    bus.send(signal);
}

void send_notification(QDBusConnection& bus, const QString& app_name, const QString& desktop_id,
                       const QString& summary, const QString& body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktop_id);
    // Order and types follow the Notify signature: the unsigned 0 replaces no earlier
    // notification, desktop_id serves as the icon name, and the empty list offers no buttons.
    call << app_name << 0U << desktop_id << summary << body << QStringList() << hints << -1;
    bus.send(call); // the answer (the notification's number, or an error) is not needed
}

#endif

} // namespace tessvane::ui
