/*
 * Pure calculations for the window: its first size, whether a saved geometry can be reused, and
 * the colours of a button. They keep no state, and each result depends only on the arguments and
 * minimum_window_size.
 */
#include "ui/window_rules.h"

#include <algorithm>

namespace tessvane::ui {

ScreenLayout screen_layout(QSize available) {
    ScreenLayout layout;
    layout.compact = available.height() < 850 || available.width() < 1100;
    const int width = std::min(1080, available.width() - 36);
    const int height = std::min(layout.compact ? 680 : 790, available.height() - 44);
    // The minimum wins over the screen: 780 × 560 available gives 744 × 516, which is raised to
    // 760 × 530.
    layout.initial_size = QSize(width, height).expandedTo(minimum_window_size);
    return layout;
}

QString text_colour_on(const QColor& background) {
    return background.lightness() > 140 ? QStringLiteral("#243449") : QStringLiteral("#ffffff");
}

std::optional<QRect> remembered_geometry(const QRect& saved, const QList<QRect>& screens) {
    if (!saved.isValid() || saved.width() < minimum_window_size.width() ||
        saved.height() < minimum_window_size.height()) {
        return std::nullopt;
    }
    for (const QRect& screen : screens) {
        // Each screen is tested by itself, so a rectangle that spans two adjoining screens is
        // refused.
        if (screen.contains(saved)) {
            return saved;
        }
    }
    return std::nullopt;
}

QString background_button_style(const QString& background) {
    const QColor colour(background);
    const QString text = text_colour_on(colour);
    // Disabled: the colour washed out towards the disabled fields' grey, the text muted.
    const QColor grey(0xee, 0xf1, 0xf5);
    // Two parts own colour to three parts grey, in whole numbers: black gives 142, 144, 147.
    // Channels from 0 to 255 stay in that range.
    const auto wash = [&](int own, int other) { return (own * 2 + other * 3) / 5; };
    const QColor washed(wash(colour.red(), grey.red()), wash(colour.green(), grey.green()),
                        wash(colour.blue(), grey.blue()));
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid #b9c9dc;}"
                          "QPushButton:hover{border:2px solid #347fe6;}"
                          "QPushButton:pressed{border:2px solid #184f98;}"
                          "QPushButton:disabled{background:%3;color:#96a3b3;"
                          "border:1px dashed #d3dce6;}")
        .arg(background, text, washed.name());
}

} // namespace tessvane::ui
