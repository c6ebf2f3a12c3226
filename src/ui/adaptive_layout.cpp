// The window's look and its two sizes: the style sheet and its icons, and the switch between
// the normal and the compact layout as the window is resized.

#include "ui/main_window.h"
#include "ui/style_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>

namespace tessvane::ui {

void MainWindow::prepare_style_icons() {
    draw_style_icons(ui_assets.path());
}

void MainWindow::apply_style() {
    // The sheet gets the folder that prepare_style_icons() draws into, so the icons must be there
    // before this runs.
    setStyleSheet(style_sheet(layout_values(compact).control_height, ui_assets.path()));
    update_background_button();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A resize can arrive before the widgets exist; the code below dereferences them, so until
    // log_edit is set only the base class handles the event.
    if (log_edit == nullptr) {
        return;
    }
    const bool wanted = compact_for_window(size());
    if (wanted != compact) {
        // compact changes first because apply_layout_values() and apply_style() both read it; a
        // resize that stays within the same layout skips all of this.
        compact = wanted;
        setFont(layout_font(compact));
        apply_layout_values();
        apply_style();
    }
    if (!detail_label->toolTip().isEmpty()) {
        elide_detail();
    }
}

void MainWindow::apply_layout_values() {
    const LayoutValues values = layout_values(compact);
    QLayout* root = centralWidget()->layout();
    root->setContentsMargins(values.root_margins);
    root->setSpacing(values.root_spacing);
    for (QWidget* card : {path_card, tabs->parentWidget(), log_edit->parentWidget()}) {
        card->layout()->setContentsMargins(values.card_margins);
        card->layout()->setSpacing(values.card_spacing);
    }
    for (int i = 0; i < tabs->count(); ++i) {
        // Each tab page must use a QGridLayout: for another layout the cast gives null, which the
        // next lines dereference.
        auto* grid = qobject_cast<QGridLayout*>(tabs->widget(i)->layout());
        grid->setContentsMargins(values.tab_margins);
        grid->setVerticalSpacing(values.tab_vertical_spacing);
    }
    log_edit->setMinimumHeight(values.log_minimum_height);
}

} // namespace tessvane::ui
