// The parameter widgets as an options record, the settings store, the defaults and the
// background colour.

#include "model/options_json.h"
#include "prepare/cjk_fonts.h"
#include "ui/main_window.h"
#include "ui/path_edit.h"
#include "ui/window_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace tessvane::ui {
namespace {

const QString default_background = QStringLiteral("#f1f3f5");

std::string data_of(const QComboBox* combo) {
    return combo->currentData().toString().toStdString();
}

std::string trimmed(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

// The entry whose data is `value` becomes current, else the first entry.
void select_data(QComboBox* combo, const std::string& value) {
    const int index = combo->findData(QString::fromStdString(value));
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

Options MainWindow::get_options() const {
    Options o;
    o.recursive = recursive->isChecked();
    o.preserve = recursive->isChecked() && preserve->isChecked();
    o.image_format = data_of(image_format);
    o.sizing = data_of(sizing);
    o.width = width_spin->value();
    o.dpi = dpi->value();
    o.quality = quality->value();
    o.gap = gap->value();
    o.padding = padding->value();
    o.background = background.toStdString();
    o.max_height = max_height->value();
    o.memory_mb = memory->value();
    o.suffix = trimmed(suffix);
    o.page_range = trimmed(page_range);
    o.page_size = data_of(page_size);
    o.landscape = landscape->isChecked();
    o.margin_mm = margin->value();
    o.font_family = font_family->currentFont().family().toStdString();
    o.font_size = font_size->value();
    o.line_spacing = line_spacing->value();
    o.encoding = data_of(encoding);
    o.password = password->text().toStdString();
    o.office_engine = data_of(office_engine);
    o.office_path = trimmed(office_path);
    o.browser_path = trimmed(browser_path);
    o.html_wait = html_wait->value();
    o.html_network = html_network->isChecked();
    o.timeout = timeout->value();
    o.report = report_check->isChecked();
    o.open_output = open_check->isChecked();
    o.file_group = data_of(file_group);
    return o;
}

void MainWindow::set_options(const Options& o) {
    select_data(image_format, o.image_format);
    select_data(sizing, o.sizing);
    select_data(page_size, o.page_size);
    select_data(encoding, o.encoding);
    select_data(office_engine, o.office_engine);
    select_data(file_group, o.file_group);

    width_spin->setValue(o.width);
    dpi->setValue(o.dpi);
    quality->setValue(o.quality);
    gap->setValue(o.gap);
    padding->setValue(o.padding);
    max_height->setValue(o.max_height);
    memory->setValue(o.memory_mb);
    timeout->setValue(o.timeout);
    margin->setValue(o.margin_mm);
    font_size->setValue(o.font_size);
    line_spacing->setValue(o.line_spacing);
    html_wait->setValue(o.html_wait);

    recursive->setChecked(o.recursive);
    preserve->setChecked(o.recursive && o.preserve);
    sync_recursive(o.recursive);

    landscape->setChecked(o.landscape);
    html_network->setChecked(o.html_network);
    report_check->setChecked(o.report);
    open_check->setChecked(o.open_output);

    // The field shows, and so stores, the family the text is really typeset in.
    font_family->setCurrentFont(QFont(resolve_font_family(QString::fromStdString(o.font_family))));

    suffix->setText(QString::fromStdString(o.suffix));
    page_range->setText(QString::fromStdString(o.page_range));
    password->setText(QString::fromStdString(o.password));
    office_path->setText(QString::fromStdString(o.office_path));
    browser_path->setText(QString::fromStdString(o.browser_path));

    // The engine takes "#rrggbb" only; any colour text QColor reads is kept in that form.
    const QColor colour(QString::fromStdString(o.background));
    background = colour.isValid() ? colour.name() : default_background;

    update_background_button();
    sync_parameters();
}

void MainWindow::restore_settings() {
    const QString text =
        settings_->value(QStringLiteral("options"), QStringLiteral("{}")).toString();
    const std::optional<Options> stored = read_settings_text(text.toStdString());
    if (!stored) {
        set_options(Options{});
        return;
    }
    set_options(*stored);
    source_edit->setText(settings_->value(QStringLiteral("sources")).toString());
    output_edit->setText(settings_->value(QStringLiteral("output")).toString());
    source_edit->setCursorPosition(0);
    output_edit->setCursorPosition(0);
}

void MainWindow::save_settings() {
    settings_->setValue(QStringLiteral("options"),
                        QString::fromStdString(options_to_settings_text(get_options())));
    settings_->setValue(QStringLiteral("sources"), source_edit->text());
    settings_->setValue(QStringLiteral("output"), output_edit->text());
    settings_->sync();
}

void MainWindow::reset_options() {
    set_options(Options{});
    append_log(QStringLiteral("参数已恢复默认；输入与保存路径保持不变。"));
}

void MainWindow::choose_background() {
    const std::optional<QColor> chosen =
        desktop_->colour(this, QColor(background), QStringLiteral("选择长图间隔与外边距背景色"));
    if (chosen && chosen->isValid()) {
        background = chosen->name();
        update_background_button();
    }
}

void MainWindow::update_background_button() {
    background_button->setText(background.toUpper());
    background_button->setStyleSheet(background_button_style(background));
}

} // namespace tessvane::ui
