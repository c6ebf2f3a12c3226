// The small builders of the parameter panel: cards, buttons, spin boxes, combo boxes, labelled
// fields and tab pages.

#include "ui/main_window.h"
#include "ui/style_sheet.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace tessvane::ui {

QIcon MainWindow::standard_icon(QStyle::StandardPixmap name) const {
    return style()->standardIcon(name);
}

std::pair<QWidget*, QVBoxLayout*> MainWindow::card(const QString& title, const QIcon& icon) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("card"));
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(25, 50, 80, 22));
    widget->setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(widget);
    const LayoutValues values = layout_values(compact);
    layout->setContentsMargins(values.card_margins);
    layout->setSpacing(values.card_spacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(7);
    auto* icon_label = new QLabel;
    icon_label->setPixmap(icon.pixmap(19, 19));
    icon_label->setFixedSize(20, 20);
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("cardTitle"));
    heading->addWidget(icon_label);
    heading->addWidget(title_label);
    heading->addStretch(1);
    layout->addLayout(heading);
    return {widget, layout};
}

QPushButton* MainWindow::button(const QString& text, const QString& tooltip,
                                std::function<void()> callback, const QString& name) {
    auto* widget = new QPushButton(text);
    widget->setCursor(Qt::PointingHandCursor);
    widget->setToolTip(tooltip);
    if (!name.isEmpty()) {
        widget->setObjectName(name);
    }
    if (callback) {
        connect(widget, &QPushButton::clicked, this, [run = std::move(callback)] { run(); });
    }
    return widget;
}

QSpinBox* MainWindow::spin(int minimum, int maximum, int value, const QString& unit,
                           const QString& tooltip) {
    auto* widget = new QSpinBox;
    widget->setRange(minimum, maximum);
    widget->setValue(value);
    widget->setSuffix(unit);
    widget->setToolTip(tooltip);
    widget->setKeyboardTracking(false);
    return widget;
}

QComboBox* MainWindow::combo(const std::vector<std::pair<QString, QString>>& items,
                             const QString& tooltip) {
    auto* widget = new QComboBox;
    for (const auto& [label, value] : items) {
        widget->addItem(label, value);
    }
    widget->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    widget->setMinimumContentsLength(5);
    widget->setMinimumWidth(65);
    widget->setToolTip(tooltip);
    return widget;
}

void MainWindow::field(QGridLayout* grid, int row, int column, const QString& title,
                       QWidget* widget) {
    auto* label = new QLabel(title);
    label->setBuddy(widget);
    label->setToolTip(widget->toolTip());
    grid->addWidget(label, row, 2 * column);
    grid->addWidget(widget, row, 2 * column + 1);
    grid->setColumnStretch(2 * column + 1, 1);
}

QGridLayout* MainWindow::tab(const QString& title, const QString& tooltip) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const LayoutValues values = layout_values(compact);
    grid->setContentsMargins(values.tab_margins);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(values.tab_vertical_spacing);
    const int index = tabs->addTab(page, title);
    tabs->setTabToolTip(index, tooltip);
    return grid;
}

} // namespace tessvane::ui
