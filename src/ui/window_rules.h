#pragma once
// Rules of the window that need no widget: the screen rule with the initial size, and the look
// of the background-colour button.

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace tessvane::ui {

inline constexpr QSize minimum_window_size{760, 530};

struct ScreenLayout {
    bool compact = false; // compact layout in force (its font: layout_font in style_sheet.h)
    QSize initial_size;   // the window's first size, never below minimum_window_size
};

// From the available geometry of the primary screen (device-independent pixels): compact when
// it is less than 850 high or less than 1100 wide; initial size min(1080, width − 36) by
// min(790, height − 44), or min(680, height − 44) when compact, raised to the minimum size.
ScreenLayout screen_layout(QSize available);

// A window geometry remembered from an earlier run, where it still fits: whole inside the
// available area of one of `screens` and no smaller than the window's minimum. Otherwise none,
// and the window takes its first size.
std::optional<QRect> remembered_geometry(const QRect& saved, const QList<QRect>& screens);

// The text colour that reads on a background: "#243449" when its HSL lightness (0–255) is above
// 140, else "#ffffff".
QString text_colour_on(const QColor& background);

// The background button's own style sheet for the colour text `background`.
QString background_button_style(const QString& background);

} // namespace tessvane::ui
