/*
 * Gives the plain actions of a menu bar a tooltip on hover and the same text as a description for
 * assistive technology. show_action_tooltips marks the bar with a property and puts an event
 * filter on it; the filter answers tooltip events. The accessible side is a factory that Qt asks
 * for an object's interface: it recognises actions by the mark on their parent bar and hands out a
 * MenuBarAction, which reads the live bar and action whenever it is queried. Both sides drop a
 * tooltip that merely repeats the action's text.
 */
#include "ui/menu_bar_help.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace tessvane::ui {
namespace {

// Marks the menu bars whose actions are described here.
constexpr char described_property[] = "tessvaneDescribedActions";

// A doubled "&" stands for a literal one, so it is parked as \x01 while the single marks are
// removed: "Save && E&xit" passes through "Save \x01 Exit" and becomes "Save & Exit".
QString without_mnemonics(QString text) {
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// What assistive technology sees of one action of the menu bar: an item named by its text and
// described by its tooltip, which can be pressed.
class MenuBarAction : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuBarAction(QMenuBar* bar, QAction* action) : bar_(bar), action_(action) {}

    // Assistive technology may hold this interface after the bar or the action is deleted; the
    // QPointers then turn null, so methods that dereference them must check first.
    bool isValid() const override { return !bar_.isNull() && !action_.isNull(); }
    QObject* object() const override { return action_; }
    // The native window belongs to the top-level widget, hence the step through window(); a child
    // widget usually has no handle of its own.
    QWindow* window() const override {
        return bar_.isNull() ? nullptr : bar_->window()->windowHandle();
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (!isValid()) {
            return {};
        }
        switch (type) {
        case QAccessible::Name:
            return without_mnemonics(action_->text());
        case QAccessible::Description:
            // Empty when the tooltip equals the name, so that a reader does not say the same words
            // twice.
            return action_->toolTip() == without_mnemonics(action_->text()) ? QString()
                                                                            : action_->toolTip();
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // actionGeometry is relative to the bar while callers expect screen coordinates, so the
        // corner is mapped; the size carries over.
        const QRect area = bar_->actionGeometry(action_);
        return {bar_->mapToGlobal(area.topLeft()), area.size()};
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.disabled = !action_->isEnabled();
        state.invisible = !action_->isVisible() || !bar_->isVisible();
        state.hotTracked = bar_->activeAction() == action_;
        // An action cannot hold keyboard focus itself: the highlighted one counts as focused while
        // the bar has it. Highlighting by pointer alone gives hotTracked without focused.
        state.focused = state.hotTracked && bar_->hasFocus();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters because the result travels as void*: the action base sits at another
        // address than the object's first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Queued: the action may open a modal dialog, which must not hold the caller.
        if (name == pressAction() && isValid() && action_->isEnabled()) {
            // If the action is deleted before the event loop reaches this call, Qt discards the
            // call with its receiver.
            QMetaObject::invokeMethod(action_, &QAction::trigger, Qt::QueuedConnection);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenuBar> bar_;
    QPointer<QAction> action_;
};

// A null answer lets Qt go on to its other factories. Qt keeps and later deletes the interface
// returned here.
QAccessibleInterface* described_action(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QAction")) {
        return nullptr;
    }
    auto* action = qobject_cast<QAction*>(object);
    auto* bar = action == nullptr ? nullptr : qobject_cast<QMenuBar*>(action->parent());
    // Actions that open a menu stay with Qt's own handling, as do those whose parent is not a
    // marked bar.
    if (bar == nullptr || !bar->property(described_property).toBool() ||
        action->menu() != nullptr) {
        return nullptr;
    }
    return new MenuBarAction(bar, action);
}

// Shows the tooltip of the action under the pointer.
class TooltipFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = qobject_cast<QMenuBar*>(watched);
        if (bar == nullptr || event->type() != QEvent::ToolTip) {
            return false;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        QAction* action = bar->actionAt(help->pos());
        if (action == nullptr || action->toolTip() == without_mnemonics(action->text())) {
            // Takes away a tooltip left from a neighbouring action when the pointer reaches an
            // empty spot or an action with nothing to add.
            QToolTip::hideText();
            event->ignore();
        } else {
            // With the action's rectangle given, the tooltip disappears once the pointer leaves
            // that item.
            QToolTip::showText(help->globalPos(), action->toolTip(), bar,
                               bar->actionGeometry(action));
        }
        return true;
    }
};

} // namespace

void show_action_tooltips(QMenuBar* bar) {
    // The factory serves the whole process, so the static initialiser installs it at the first
    // call, however many bars follow.
    static const bool installed = [] {
        QAccessible::installFactory(&described_action);
        return true;
    }();
    (void)installed;
    bar->setProperty(described_property, true);
    // The bar owns the filter, which therefore lives as long as the bar does.
    bar->installEventFilter(new TooltipFilter(bar));
}

} // namespace tessvane::ui
