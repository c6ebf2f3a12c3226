// The parameter widgets as an options record, the settings store, the defaults and the
// background colour.

#include "base/texts.h"
#include "model/options_json.h"
#include "prepare/cjk_fonts.h"
#include "ui/main_window.h"
#include "ui/panel_fields.h"
#include "ui/path_edit.h"
#include "ui/window_rules.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <type_traits>
#include <variant>

namespace tessvane::ui {
namespace {

// The entry whose data is `value` becomes current, else the first entry.
void select_data(QComboBox* combo, const std::string& value) {
    // findData gives -1 for an unknown value. Passing that on would leave nothing selected, and
    // read_option would then read an empty text.
    const int index = combo->findData(QString::fromStdString(value));
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

// The widget of each option is of the kind panel_fields.h gives it (checked there against the
// member's type), so the casts below cannot fail.

void MainWindow::show_option(std::size_t index, const Options& options) {
    // One index addresses the option table, the panel's table and the widgets, so their orders
    // must agree. The visit picks the branch by the member's type at compile time; text options
    // share one type and need widget_kind to tell them apart.
    QWidget* widget = option_widgets[index];
    std::visit(
        [&](auto member) {
            const auto& value = options.*member;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, bool>) {
                static_cast<QCheckBox*>(widget)->setChecked(value);
            } else if constexpr (std::is_same_v<Value, int>) {
                // A spin box clamps to the range set in make_option_widget, so an out-of-range
                // value comes back from read_option as the nearest bound.
                static_cast<QSpinBox*>(widget)->setValue(value);
            } else if constexpr (std::is_same_v<Value, double>) {
                // Besides clamping, this field rounds to its decimals: with one decimal, 1.26
                // becomes 1.3.
                static_cast<QDoubleSpinBox*>(widget)->setValue(value);
            } else {
                switch (widget_kind(index)) {
                case WidgetKind::combo:
                    select_data(static_cast<QComboBox*>(widget), value);
                    break;
                case WidgetKind::colour: {
                    // The engine takes "#rrggbb" only; any colour text QColor reads is kept in
                    // that form, anything else gives the default.
                    const QColor colour(QString::fromStdString(value));
                    // The colour lives in `background`, not in the button, so the caller must run
                    // update_background_button afterwards. "red" is kept as "#ff0000" and "#ABC"
                    // as "#aabbcc".
                    background = colour.isValid() ? colour.name()
                                                  : QString::fromStdString(Options{}.*member);
                    break;
                }
                case WidgetKind::font:
                    // The field shows, and so stores, the family the text is really typeset in.
                    static_cast<QFontComboBox*>(widget)->setCurrentFont(
                        QFont(resolve_font_family(QString::fromStdString(value))));
                    break;
                default:
                    static_cast<QLineEdit*>(widget)->setText(QString::fromStdString(value));
                    break;
                }
            }
        },
        option_fields[index].member);
}

// The inverse of show_option, with the same dispatch; a new kind of widget needs a branch in both.
void MainWindow::read_option(std::size_t index, Options& options) const {
    const QWidget* widget = option_widgets[index];
    std::visit(
        [&](auto member) {
            auto& value = options.*member;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, bool>) {
                value = static_cast<const QCheckBox*>(widget)->isChecked();
            } else if constexpr (std::is_same_v<Value, int>) {
                value = static_cast<const QSpinBox*>(widget)->value();
            } else if constexpr (std::is_same_v<Value, double>) {
                value = static_cast<const QDoubleSpinBox*>(widget)->value();
            } else {
                switch (widget_kind(index)) {
                case WidgetKind::combo:
                    // Takes the entry's data, not its visible label, because select_data looks the
                    // value up by data.
                    value = static_cast<const QComboBox*>(widget)
                                ->currentData()
                                .toString()
                                .toStdString();
                    break;
                case WidgetKind::colour:
                    // The button's caption is an upper-case copy for display, so the member is
                    // read instead.
                    value = background.toStdString();
                    break;
                case WidgetKind::font:
                    value = static_cast<const QFontComboBox*>(widget)
                                ->currentFont()
                                .family()
                                .toStdString();
                    break;
                default: {
                    // A secret is taken as typed; spaces around other texts mean nothing.
                    const QString text = static_cast<const QLineEdit*>(widget)->text();
                    // A page range typed as " 1-3 " is stored as "1-3", whereas a password keeps
                    // its outer spaces.
                    value = (panel_fields[index].look == PanelLook::secret ? text : text.trimmed())
                                .toStdString();
                    break;
                }
                }
            }
        },
        option_fields[index].member);
}

Options MainWindow::get_options() const {
    Options o;
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        read_option(i, o);
    }
    // "保持原路径结构" counts only with "遍历子目录".
    o.preserve = o.recursive && o.preserve;
    return o;
}

void MainWindow::set_options(const Options& o) {
    // Options that depend on one another are settled after the loop, once the widgets hold the new
    // values: the loop may tick `preserve` on its own, and the line below unticks it when
    // `recursive` is off.
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        show_option(i, o);
    }
    // "保持原路径结构" is ticked, and can be, only with "遍历子目录".
    preserve->setChecked(o.recursive && o.preserve);
    sync_recursive(o.recursive);

    // show_option changed just the `background` member; this brings the button's caption and
    // colour into line.
    update_background_button();
    sync_parameters();
}

// A store without saved options yields "{}", which takes the same way through the parser as a
// saved text.
void MainWindow::restore_settings() {
    const QString text =
        settings_->value(QStringLiteral("options"), QStringLiteral("{}")).toString();
    const std::optional<Options> stored = read_settings_text(text.toStdString());
    if (!stored) {
        // Unreadable options give the defaults, and the return leaves the path fields as they are,
        // without restoring the saved paths.
        set_options(Options{});
        return;
    }
    set_options(*stored);
    source_edit->setText(settings_->value(QStringLiteral("sources")).toString());
    output_edit->setText(settings_->value(QStringLiteral("output")).toString());
    // setText leaves the cursor at the end, which would scroll a long path to its tail; position 0
    // shows its beginning.
    source_edit->setCursorPosition(0);
    output_edit->setCursorPosition(0);
}

void MainWindow::restore_geometry() {
    // With nothing saved this is a null rectangle. When remembered_geometry gives no result, the
    // window keeps its present geometry.
    const QRect saved = settings_->value(QStringLiteral("window")).toRect();
    if (const std::optional<QRect> geometry = remembered_geometry(saved, available_screens_())) {
        setGeometry(*geometry);
    }
}

// The keys must match those read by restore_settings and restore_geometry.
void MainWindow::save_settings() {
    settings_->setValue(QStringLiteral("options"),
                        QString::fromStdString(options_to_settings_text(get_options())));
    settings_->setValue(QStringLiteral("sources"), source_edit->text());
    settings_->setValue(QStringLiteral("output"), output_edit->text());
    // A hidden window leaves the earlier entry alone. normalGeometry is the size outside the
    // maximised state, so a maximised window does not store the full screen as its normal size.
    if (isVisible()) {
        settings_->setValue(QStringLiteral("window"), normalGeometry());
    }
    settings_->sync();
}

void MainWindow::reset_options() {
    // Nothing is written to the store here; the defaults reach it with the next save_settings.
    set_options(Options{});
    append_log(Texts::tr("参数已恢复默认；输入与保存路径保持不变。"));
}

void MainWindow::choose_background() {
    const std::optional<QColor> chosen =
        desktop_->colour(this, QColor(background), Texts::tr("选择长图间隔与外边距背景色"));
    // Without a chosen colour the old one stays. name() drops any transparency and gives the
    // "#rrggbb" form that `background` keeps.
    if (chosen && chosen->isValid()) {
        background = chosen->name();
        update_background_button();
    }
}

void MainWindow::update_background_button() {
    // Upper case is for display alone: "#f1f3f5" reads "#F1F3F5" on the button while the member
    // stays as it was.
    background_button->setText(background.toUpper());
    background_button->setStyleSheet(background_button_style(background));
}

} // namespace tessvane::ui
