#pragma once
// Messages to the desktop over the user's session bus: the launcher entry's progress (the
// com.canonical.Unity.LauncherEntry signal that docks and task managers read) and freedesktop
// notifications. Everything here only sends: nothing waits for an answer, so a desktop without
// these services costs one unanswered message. Windows has no session bus; there these do
// nothing.

#include <QString>

#include <optional>

class QDBusConnection;

namespace tessvane::ui {

// Whether a session bus can be reached without starting one: its address is given
// (DBUS_SESSION_BUS_ADDRESS) or the user's runtime folder holds its socket ("bus"). Without
// either, connecting would try to launch a bus, which a program must not do on its own.
bool session_bus_expected(const QString& bus_address, const QString& runtime_dir);
// The same for this process's environment.
bool session_bus_expected();

#ifndef _WIN32
// The launcher entry of the desktop file `desktop_id` (without ".desktop") shows `fraction`
// (0 to 1) as progress, or no progress for nullopt.
void send_launcher_progress(QDBusConnection& bus, const QString& desktop_id,
                            std::optional<double> fraction);
// A notification from `app_name` that expires as the desktop chooses.
void send_notification(QDBusConnection& bus, const QString& app_name, const QString& desktop_id,
                       const QString& summary, const QString& body);
#endif

} // namespace tessvane::ui
