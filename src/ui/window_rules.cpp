#include "ui/window_rules.h"

#include <algorithm>

namespace tessvane::ui {

ScreenLayout screen_layout(QSize available) {
    ScreenLayout layout;
    layout.compact = available.height() < 850 || available.width() < 1100;
    const int width = std::min(1080, available.width() - 36);
    const int height = std::min(layout.compact ? 680 : 790, available.height() - 44);
    layout.initial_size = QSize(width, height).expandedTo(minimum_window_size);
    return layout;
}

QString text_colour_on(const QColor& background) {
    return background.lightness() > 140 ? QStringLiteral("#243449") : QStringLiteral("#ffffff");
}

QString background_button_style(const QString& background) {
    const QString text = text_colour_on(QColor(background));
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid #b9c9dc;}"
                          "QPushButton:hover{border:2px solid #347fe6;}"
                          "QPushButton:pressed{border:2px solid #184f98;}")
        .arg(background, text);
}

} // namespace tessvane::ui
