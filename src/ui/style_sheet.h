#pragma once
// The window's look: the style sheet, its indicator icons, and the values of the two layout
// sizes (normal and compact) with the rule that switches between them.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>
#include <QString>

namespace tessvane::ui {

// The values that differ between the compact and the normal layout.
struct LayoutValues {
    int font_points;
    int root_spacing;
    QMargins root_margins;
    QMargins card_margins;
    int card_spacing;
    QMargins tab_margins;
    int tab_vertical_spacing;
    int log_minimum_height;
    int control_height; // H; the start and stop buttons take H + 4
};

LayoutValues layout_values(bool compact);

// "Microsoft YaHei UI" at the mode's size, antialiased: the application font at start-up and the
// window's font after each switch.
QFont layout_font(bool compact);

// The window rule, from the first resize on: compact below 740 high or 950 wide.
bool compact_for_window(QSize size);

// The text colours the style sheet gives a button, enabled and disabled; its icon is drawn in
// them.
struct ButtonInk {
    QColor normal;
    QColor disabled;
};
inline const ButtonInk start_button_ink{QColor(0xff, 0xff, 0xff), QColor(0x96, 0xa3, 0xb3)};
inline const ButtonInk stop_button_ink{QColor(0xff, 0xff, 0xff), QColor(0xc5, 0x9a, 0xa1)};

// The style sheet for control height `control_height`, with the indicator icons in `icons`
// (a folder; written with forward slashes): one rule per line, "selector { declarations }".
QString style_sheet(int control_height, const QString& icons);

// Draws the three 32 × 32 indicator icons ("check.png", "up.png", "down.png") into `folder`.
// False when one cannot be saved.
bool draw_style_icons(const QString& folder);

} // namespace tessvane::ui
