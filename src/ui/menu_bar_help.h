#pragma once
// A menu bar whose own actions (not menus) carry a tooltip: a menu bar shows no action tooltips
// and tells assistive technology nothing of them. After this, hovering an action shows its
// tooltip, and a screen reader reads the tooltip as the item's description.

class QMenuBar;

namespace tessvane::ui {

void show_action_tooltips(QMenuBar* bar);

} // namespace tessvane::ui
