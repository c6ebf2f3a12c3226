// The small builders of the parameter panel: cards, buttons, the widget of an option from its
// rows in the option table and the panel's table, labelled fields and tab pages.

#include "ui/main_window.h"
#include "ui/panel_fields.h"
#include "ui/style_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace tessvane::ui {
namespace {

// A field's label looks disabled whenever its field does: with the whole page during a batch
// (the label is disabled with it), and when an enable rule disables the field alone.
class LabelFollowsField : public QObject {
public:
    // The label owns this filter, so it goes when the label goes. The first follow() is needed
    // because a field disabled earlier sends no further event.
    LabelFollowsField(QLabel* label, QWidget* field) : QObject(label), label_(label) {
        field->installEventFilter(this);
        follow(field);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event also arrives when the page around the field changes; follow() then finds the
        // field's own flag unchanged and copies the same state again.
        if (event->type() == QEvent::EnabledChange) {
            follow(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    // Only the field's own state is copied; the page's reaches the label as its parent.
    void follow(const QWidget* field) {
        // WA_ForceDisabled is set by disabling the widget itself, whereas isEnabled() is also
        // false under a disabled parent and would mix the two causes.
        label_->setEnabled(!field->testAttribute(Qt::WA_ForceDisabled));
    }

    QLabel* label_;
};

} // namespace

QIcon MainWindow::standard_icon(QStyle::StandardPixmap name) const {
    return style()->standardIcon(name);
}

// Builds twelve pixmaps, four sizes in three modes, so the icon need not be scaled from one size
// or greyed by the style. Hovering (Active) keeps the normal ink.
QIcon MainWindow::inked_icon(QStyle::StandardPixmap name, const ButtonInk& ink) const {
    const QIcon source = standard_icon(name);
    QIcon inked;
    for (const int side : {16, 24, 32, 48}) {
        const QImage shape = source.pixmap(side, side)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const auto& [mode, colour] :
             {std::pair{QIcon::Normal, ink.normal}, std::pair{QIcon::Active, ink.normal},
              std::pair{QIcon::Disabled, ink.disabled}}) {
            QImage image = shape;
            QPainter painter(&image);
            // SourceIn keeps the alpha of the pixels already there and takes the colour from the
            // fill: a half-transparent edge pixel becomes half-transparent ink, so smooth edges
            // survive. This needs an image format with an alpha channel.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            // The fill takes the image's own rectangle, since an icon may deliver a pixmap of
            // another size than the one asked for.
            painter.fillRect(image.rect(), colour);
            painter.end();
            inked.addPixmap(QPixmap::fromImage(image), mode);
        }
    }
    return inked;
}

// Returns the card without a parent, so the caller must place it in a layout or a parent widget,
// and adds its content to the returned layout below the heading. The spacings are those of the
// mode at the time of building.
std::pair<QWidget*, QVBoxLayout*> MainWindow::card(const QString& title, const QIcon& icon) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("card"));
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    // An alpha of 22 out of 255 leaves the shadow about 9 % opaque.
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
        // With `this` as context, the connection ends when the window is destroyed. An empty
        // callback is left unconnected, as calling an empty std::function would throw.
        connect(widget, &QPushButton::clicked, this, [run = std::move(callback)] { run(); });
    }
    return widget;
}

// Builds the control from two table rows with the same index. It has no parent yet, and its value
// comes later from show_option.
QWidget* MainWindow::make_option_widget(std::size_t index) {
    const OptionField& option = option_fields[index];
    const PanelField& panel = panel_fields[index];
    const NumberRange& range = option.range;
    QWidget* widget = nullptr;
    switch (widget_kind(index)) {
    case WidgetKind::check:
        widget = new QCheckBox(shown_text(panel.text));
        break;
    case WidgetKind::spin: {
        auto* spin = new QSpinBox;
        // The table keeps one range type for whole and real numbers, so the bounds are cast here,
        // which would cut off a fraction.
        spin->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
        spin->setSingleStep(static_cast<int>(range.step));
        spin->setSuffix(shown_text(panel.suffix));
        // Qt shows this text instead of the number when the value is the minimum; an empty text
        // leaves the number visible.
        spin->setSpecialValueText(shown_text(panel.special));
        // Without this, typing 150 would report 1, 15 and 150 as changes; now the value is
        // reported once the entry is finished.
        spin->setKeyboardTracking(false);
        widget = spin;
        break;
    }
    case WidgetKind::real: {
        auto* spin = new QDoubleSpinBox;
        spin->setRange(range.min, range.max);
        spin->setDecimals(range.decimals);
        spin->setSingleStep(range.step);
        spin->setSuffix(shown_text(panel.suffix));
        spin->setSpecialValueText(shown_text(panel.special));
        spin->setKeyboardTracking(false);
        widget = spin;
        break;
    }
    case WidgetKind::combo: {
        auto* combo = new QComboBox;
        for (const std::string_view choice : option.choices) {
            // A choice with no row in the panel's table shows its own value. Either way the
            // entry's data is the choice itself, which select_data and read_option rely on.
            std::string_view label = choice;
            for (const ChoiceLabel& row : panel.choices) {
                if (row.value == choice) {
                    label = row.label;
                }
            }
            combo->addItem(label == choice ? panel_text(label) : shown_text(label),
                           panel_text(choice));
        }
        // Sizes the combo for about five characters rather than its longest entry, so that a long
        // label cannot widen the whole grid column.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(5);
        combo->setMinimumWidth(65);
        widget = combo;
        break;
    }
    case WidgetKind::line: {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(shown_text(panel.text));
        if (panel.look == PanelLook::secret) {
            edit->setEchoMode(QLineEdit::Password);
        }
        widget = edit;
        break;
    }
    case WidgetKind::colour:
        // The tooltip is left empty here because the common line after the switch sets it.
        widget = button(shown_text(panel.text), {}, [this] { choose_background(); });
        break;
    case WidgetKind::font: {
        auto* font = new QFontComboBox;
        font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        font->setMinimumContentsLength(5);
        font->setMinimumWidth(75);
        // Keyboard focus goes to the line edit inside the font combo, which the outer label's
        // buddy link does not name.
        font->lineEdit()->setAccessibleName(shown_text(panel.label));
        widget = font;
        break;
    }
    }
    widget->setToolTip(shown_text(panel.tooltip));
    return widget;
}

void MainWindow::field(QGridLayout* grid, int row, int column, const QString& title,
                       QWidget* widget) {
    auto* label = new QLabel(title);
    label->setBuddy(widget);
    // Copies the tooltip as it is now, so the widget must have received its own before this call.
    label->setToolTip(widget->toolTip());
    new LabelFollowsField(label, widget);
    // A logical column takes two grid columns, label then widget: column 1 uses grid columns 2 and
    // 3. The widget's column alone takes the spare width.
    grid->addWidget(label, row, 2 * column);
    grid->addWidget(widget, row, 2 * column + 1);
    grid->setColumnStretch(2 * column + 1, 1);
}

// `tabs` must exist before this call; it takes ownership of the page, and the caller fills the
// returned grid through field().
QGridLayout* MainWindow::tab(const QString& title, const QString& tooltip) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const LayoutValues values = layout_values(compact);
    grid->setContentsMargins(values.tab_margins);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(values.tab_vertical_spacing);
    // A tab's "&" marks a shortcut key; a title shows it as it is.
    const int index =
        tabs->addTab(page, QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    tabs->setTabToolTip(index, tooltip);
    return grid;
}

} // namespace tessvane::ui
