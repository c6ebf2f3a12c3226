// What assistive technology sees of the window: every field under the name of its label (as its
// name, or through the "labelled by" relation that AT-SPI hands to screen readers), its tooltip
// as its description, buttons and menu actions under their texts.

#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>

namespace tessvane {
namespace {

// The names a screen reader can announce for `widget`: its own name and the names of the
// labels it is labelled by.
QStringList announced_names(QWidget* widget) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
    if (item == nullptr) {
        return {};
    }
    QStringList names{item->text(QAccessible::Name)};
    for (const auto& [other, relation] : item->relations(QAccessible::Label)) {
        names << other->text(QAccessible::Name);
    }
    return names;
}

QString description(QWidget* widget) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
    return item == nullptr ? QString() : item->text(QAccessible::Description);
}

TEST(Accessibility, FieldsAreNamedByTheirLabels) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    window->show();

    int fields = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy == nullptr) {
            continue;
        }
        // An engine-path row's label names the row; the field inside carries the name itself.
        QWidget* field = buddy;
        if (QByteArray(buddy->metaObject()->className()) == "QWidget") {
            field = buddy->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
        }
        ++fields;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(announced_names(field).contains(label->text()))
            << announced_names(field).join(" | ").toStdString();
        if (!field->toolTip().isEmpty()) {
            EXPECT_EQ(description(field), field->toolTip());
        }
    }
    EXPECT_EQ(fields, 2 + 28); // the two path fields and every parameter field

    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->text().toStdString());
        const QStringList names = announced_names(button);
        ASSERT_FALSE(names.isEmpty());
        EXPECT_FALSE(names.first().isEmpty());
        if (button->text() != QStringLiteral("…")) {
            EXPECT_EQ(names.first(), button->text());
        }
        EXPECT_EQ(description(button), button->toolTip());
    }

    // Nothing a screen reader can reach is left without a name (the tab bar's scroll buttons are
    // named by Qt itself).
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A spin box is reached as a whole, not through its inner line edit.
        const bool inner = qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr;
        const bool reachable = widget->isVisible() && !inner &&
                               (qobject_cast<QAbstractButton*>(widget) != nullptr ||
                                qobject_cast<QLineEdit*>(widget) != nullptr ||
                                qobject_cast<QTextEdit*>(widget) != nullptr ||
                                qobject_cast<QProgressBar*>(widget) != nullptr ||
                                qobject_cast<QMenuBar*>(widget) != nullptr);
        if (!reachable) {
            continue;
        }
        const QStringList names = announced_names(widget);
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [](const QString& name) { return !name.isEmpty(); }))
            << widget->metaObject()->className() << " in "
            << widget->parentWidget()->metaObject()->className();
    }

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->menuBar());
    ASSERT_NE(bar, nullptr);
    QStringList actions;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* item = bar->child(i);
        actions << item->text(QAccessible::Name);
        SCOPED_TRACE(actions.back().toStdString());
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        const QAction* action = window->menuBar()->actions().value(i);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->toolTip().isEmpty());
        EXPECT_EQ(item->text(QAccessible::Description), action->toolTip());
        ASSERT_NE(item->actionInterface(), nullptr);
        EXPECT_EQ(item->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
    }
    EXPECT_EQ(actions, (QStringList{"使用说明", "更多工具", "BUG反馈"}));
}

// A menu bar shows no action tooltips of its own: hovering each of the three shows its tooltip.
TEST(Accessibility, MenuActionsShowTheirTooltipsOnHover) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    window->show();
    QMenuBar* bar = window->menuBar();
    for (QAction* action : bar->actions()) {
        SCOPED_TRACE(action->text().toStdString());
        const QPoint at = bar->actionGeometry(action).center();
        QHelpEvent hover(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QCoreApplication::sendEvent(bar, &hover);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), action->toolTip());
        QToolTip::hideText();
    }
}

} // namespace
} // namespace tessvane
