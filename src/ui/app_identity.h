#pragma once
// Who the program is: its name, the maker's identity and web site, and the settings store's
// identity. The maker's address is a build setting (TESSVANE_MAKER_URL).

#include <QString>

namespace tessvane::ui {

inline const QString APP_NAME = QStringLiteral("Tessvane");
inline const QString ORGANISATION = QStringLiteral("QuorvinSoftware");
inline const QString SETTINGS_APPLICATION = QStringLiteral("Tessvane");
// The desktop file's name without ".desktop"; the desktop matches windows and launcher entries
// to it.
inline const QString DESKTOP_ID = QStringLiteral("com.quorvin.Tessvane");
inline const QString TASKBAR_IDENTITY = QStringLiteral("QuorvinSoftware.Tessvane.1");

// The start page of the maker's tools web site, e.g. "https://www.quorvin.example".
QString maker_url();
// The maker's address as the title shows it: without the scheme and the final slash.
QString maker_display_address();
// The ticket page of the maker's site.
QString ticket_url();
// The main window's title: APP_NAME, " - By Quorvin " and the display address.
QString app_title();

} // namespace tessvane::ui
