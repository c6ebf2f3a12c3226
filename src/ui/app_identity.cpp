/*
 * Derives the display address, the ticket page and the window title from one build-time address,
 * which maker_url() returns and the others shorten or extend.
 */
#include "ui/app_identity.h"

#include <string>

namespace tessvane::ui {

QString maker_url() {
    return QStringLiteral(TESSVANE_MAKER_URL);
}

QString maker_display_address() {
    QString text = maker_url();
    for (const auto* scheme : {"https://", "http://"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            text.remove(0, static_cast<int>(std::char_traits<char>::length(scheme)));
            break;
        }
    }
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

QString ticket_url() {
    QString base = maker_url();
    // The appended path brings its own slash, so the base must end without one.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/sys/user.php?tab=tickets");
}

QString app_title() {
    return APP_NAME + QStringLiteral(" - By Quorvin ") + maker_display_address();
}

} // namespace tessvane::ui
