// The widgets of the main window: the path card, the parameter card with its three tabs and
// the run buttons, the progress card, and the two enable rules.

#include "model/image_format.h"
#include "model/paper.h"
#include "prepare/cjk_fonts.h"
#include "ui/main_window.h"
#include "ui/panel_texts.h"
#include "ui/path_edit.h"
#include "ui/style_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace tessvane::ui {
namespace {

// Replaces the stretch at the end of a card's heading row with `row`, which then fills the rest
// of the heading line.
void move_into_heading(QVBoxLayout* card_layout, QLayout* row) {
    auto* heading = qobject_cast<QHBoxLayout*>(card_layout->itemAt(0)->layout());
    delete heading->takeAt(heading->count() - 1);
    heading->addLayout(row, 1);
}

QDoubleSpinBox* decimal_spin(double minimum, double maximum, int decimals, double step,
                             double value, const QString& unit, const QString& tooltip) {
    auto* widget = new QDoubleSpinBox;
    widget->setRange(minimum, maximum);
    widget->setDecimals(decimals);
    widget->setSingleStep(step);
    widget->setValue(value);
    widget->setSuffix(unit);
    widget->setKeyboardTracking(false);
    widget->setToolTip(tooltip);
    return widget;
}

QLineEdit* line_edit(const QString& placeholder, const QString& tooltip) {
    auto* widget = new QLineEdit;
    widget->setPlaceholderText(placeholder);
    widget->setToolTip(tooltip);
    return widget;
}

QCheckBox* check_box(const QString& text, const QString& tooltip, bool ticked = false) {
    auto* widget = new QCheckBox(text);
    widget->setToolTip(tooltip);
    widget->setChecked(ticked);
    return widget;
}

} // namespace

void MainWindow::build_ui() {
    build_menu();

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("main"));
    auto* root = new QVBoxLayout(central);
    const LayoutValues values = layout_values(compact);
    root->setContentsMargins(values.root_margins);
    root->setSpacing(values.root_spacing);
    root->addWidget(build_path_card());
    root->addWidget(build_parameter_card());
    root->addWidget(build_progress_card(), 1);
    setCentralWidget(central);

    control_widgets = {path_card, tabs, report_check, open_check, reset_button};
    sync_parameters();
}

QWidget* MainWindow::build_path_card() {
    auto [widget, layout] = card(QStringLiteral("路径设置"), standard_icon(QStyle::SP_DirOpenIcon));
    path_card = widget;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);

    source_edit = new PathEdit(false);
    source_edit->setPlaceholderText(texts::source_placeholder);
    source_edit->setToolTip(texts::source_tip);
    output_edit = new PathEdit(true);
    output_edit->setPlaceholderText(texts::output_placeholder);
    output_edit->setToolTip(texts::output_tip);
    for (PathEdit* edit : {source_edit, output_edit}) {
        connect(edit, &PathEdit::rejected, this, &MainWindow::notify_input);
    }

    source_browse = button(QStringLiteral("浏览…"), texts::source_browse_tip);
    auto* menu = new QMenu(source_browse);
    menu->setToolTipsVisible(true);
    const std::pair<QString, std::function<void()>> actions[] = {
        {QStringLiteral("选择文件（可多选）"), [this] { browse_files(false); }},
        {QStringLiteral("选择文件夹"), [this] { browse_folder(false); }},
        {QStringLiteral("追加文件（可多选）"), [this] { browse_files(true); }},
        {QStringLiteral("追加文件夹"), [this] { browse_folder(true); }},
    };
    for (const auto& [text, run] : actions) {
        QAction* action = menu->addAction(text);
        action->setToolTip(text + QStringLiteral("；文件选择窗口可按 Ctrl 或 Shift 多选。"));
        connect(action, &QAction::triggered, this, run);
    }
    source_browse->setMenu(menu);
    output_browse =
        button(QStringLiteral("浏览…"), texts::output_browse_tip, [this] { browse_output(); });

    recursive = check_box(QStringLiteral("遍历子目录"), texts::recursive_tip);
    connect(recursive, &QCheckBox::toggled, this, &MainWindow::sync_recursive);
    preserve = check_box(QStringLiteral("保持原路径结构"), texts::preserve_tip);
    preserve->setEnabled(false);

    auto* source_label = new QLabel(QStringLiteral("待处理"));
    source_label->setBuddy(source_edit);
    auto* output_label = new QLabel(QStringLiteral("保存到"));
    output_label->setBuddy(output_edit);
    grid->addWidget(source_label, 0, 0);
    grid->addWidget(source_edit, 0, 1);
    grid->addWidget(source_browse, 0, 2);
    grid->addWidget(recursive, 0, 3);
    grid->addWidget(output_label, 1, 0);
    grid->addWidget(output_edit, 1, 1);
    grid->addWidget(output_browse, 1, 2);
    grid->addWidget(preserve, 1, 3);
    layout->addLayout(grid);
    return widget;
}

QWidget* MainWindow::build_parameter_card() {
    auto [widget, layout] =
        card(QStringLiteral("参数及控制"), standard_icon(QStyle::SP_FileDialogDetailedView));
    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setToolTip(texts::tabs_tip);
    build_image_tab();
    build_layout_tab();
    build_task_tab();
    connect(image_format, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::sync_parameters);
    connect(sizing, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::sync_parameters);
    layout->addWidget(tabs);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(9);
    report_check = check_box(QStringLiteral("生成报告"), texts::report_tip, true);
    open_check = check_box(QStringLiteral("完成后打开目录"), texts::open_tip);
    reset_button = button(
        QStringLiteral("恢复默认"), texts::reset_tip, [this] { reset_options(); },
        QStringLiteral("secondary"));
    start_button = button(
        QStringLiteral("开始"), texts::start_tip, [this] { start_run(); },
        QStringLiteral("startButton"));
    start_button->setIcon(standard_icon(QStyle::SP_MediaPlay));
    start_button->setMinimumWidth(116);
    stop_button = button(
        QStringLiteral("停止"), texts::stop_tip, [this] { stop_run(); },
        QStringLiteral("stopButton"));
    stop_button->setIcon(standard_icon(QStyle::SP_MediaStop));
    stop_button->setMinimumWidth(84);
    stop_button->setEnabled(false);
    actions->addWidget(report_check);
    actions->addWidget(open_check);
    actions->addStretch(1);
    actions->addWidget(reset_button);
    actions->addWidget(start_button);
    actions->addWidget(stop_button);
    move_into_heading(layout, actions);
    return widget;
}

void MainWindow::build_image_tab() {
    QGridLayout* grid = tab(QStringLiteral("图片输出"), texts::image_tab_tip);
    image_format = combo({{QStringLiteral("PNG · 无损"), QStringLiteral("PNG")},
                          {QStringLiteral("JPEG · 通用"), QStringLiteral("JPEG")},
                          {QStringLiteral("WebP · 轻量"), QStringLiteral("WebP")}},
                         texts::image_format_tip);
    sizing = combo({{QStringLiteral("统一宽度"), QStringLiteral("width")},
                    {QStringLiteral("按 DPI"), QStringLiteral("dpi")}},
                   texts::sizing_tip);
    const Options defaults;
    width_spin = spin(320, 8192, defaults.width, QStringLiteral(" px"), texts::width_tip);
    dpi = spin(36, 600, defaults.dpi, QStringLiteral(" DPI"), texts::dpi_tip);
    quality = spin(1, 100, defaults.quality, {}, texts::quality_tip);
    max_height =
        spin(0, 2000000, defaults.max_height, QStringLiteral(" px"), texts::max_height_tip);
    max_height->setSpecialValueText(QStringLiteral("0 · 不限高"));
    gap = spin(0, 500, defaults.gap, QStringLiteral(" px"), texts::gap_tip);
    padding = spin(0, 500, defaults.padding, QStringLiteral(" px"), texts::padding_tip);
    background_button =
        button(QStringLiteral("背景颜色"), texts::background_tip, [this] { choose_background(); });

    field(grid, 0, 0, QStringLiteral("图片格式"), image_format);
    field(grid, 0, 1, QStringLiteral("尺寸方式"), sizing);
    field(grid, 0, 2, QStringLiteral("页面宽度"), width_spin);
    field(grid, 1, 0, QStringLiteral("渲染精度"), dpi);
    field(grid, 1, 1, QStringLiteral("图片质量"), quality);
    field(grid, 1, 2, QStringLiteral("分段高度"), max_height);
    field(grid, 2, 0, QStringLiteral("页间距"), gap);
    field(grid, 2, 1, QStringLiteral("外边距"), padding);
    field(grid, 2, 2, QStringLiteral("背景"), background_button);
}

void MainWindow::build_layout_tab() {
    QGridLayout* grid = tab(QStringLiteral("排版与范围"), texts::layout_tab_tip);
    const Options defaults;
    page_range = line_edit(QStringLiteral("全部页，如 1-5,8,10-"), texts::page_range_tip);
    std::vector<std::pair<QString, QString>> sizes;
    for (const PaperSize& size : PAGE_SIZES) {
        const QString name = QString::fromUtf8(size.key.data(), static_cast<int>(size.key.size()));
        sizes.emplace_back(name, name);
    }
    page_size = combo(sizes, texts::page_size_tip);
    landscape = check_box(QStringLiteral("横向纸张"), texts::landscape_tip);
    margin =
        decimal_spin(0, 45, 1, 1, defaults.margin_mm, QStringLiteral(" mm"), texts::margin_tip);
    font_family = new QFontComboBox;
    font_family->setCurrentFont(
        QFont(resolve_font_family(QString::fromStdString(defaults.font_family))));
    font_family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font_family->setMinimumContentsLength(5);
    font_family->setMinimumWidth(75);
    font_family->setToolTip(texts::font_family_tip);
    font_family->lineEdit()->setAccessibleName(QStringLiteral("默认字体"));
    font_size = spin(6, 48, defaults.font_size, QStringLiteral(" pt"), texts::font_size_tip);
    line_spacing = decimal_spin(1, 3, 2, 0.05, defaults.line_spacing, QStringLiteral(" 倍"),
                                texts::line_spacing_tip);
    encoding = combo({{QStringLiteral("自动识别"), QStringLiteral("auto")},
                      {QStringLiteral("UTF-8"), QStringLiteral("utf-8-sig")},
                      {QStringLiteral("GB18030"), QStringLiteral("gb18030")},
                      {QStringLiteral("UTF-16"), QStringLiteral("utf-16")},
                      {QStringLiteral("UTF-16 LE"), QStringLiteral("utf-16-le")},
                      {QStringLiteral("UTF-16 BE"), QStringLiteral("utf-16-be")},
                      {QStringLiteral("Big5"), QStringLiteral("big5")},
                      {QStringLiteral("Windows-1252"), QStringLiteral("cp1252")}},
                     texts::encoding_tip);
    password = line_edit(QStringLiteral("加密文档时填写"), texts::password_tip);
    password->setEchoMode(QLineEdit::Password);

    field(grid, 0, 0, QStringLiteral("页码范围"), page_range);
    field(grid, 0, 1, QStringLiteral("排版纸张"), page_size);
    field(grid, 0, 2, QStringLiteral("方向"), landscape);
    field(grid, 1, 0, QStringLiteral("页边距"), margin);
    field(grid, 1, 1, QStringLiteral("默认字体"), font_family);
    field(grid, 1, 2, QStringLiteral("字号"), font_size);
    field(grid, 2, 0, QStringLiteral("行距"), line_spacing);
    field(grid, 2, 1, QStringLiteral("文本编码"), encoding);
    field(grid, 2, 2, QStringLiteral("文档密码"), password);
}

QWidget* MainWindow::engine_path_row(QLineEdit* edit, const QString& tooltip, const QString& name) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    edit->setToolTip(tooltip);
    edit->setAccessibleName(name);
    row->addWidget(edit, 1);
    QPushButton* choose = button(QStringLiteral("…"), texts::engine_button_tip,
                                 [this, edit] { browse_engine(edit); });
    choose->setFixedWidth(30);
    choose->setAccessibleName(QStringLiteral("选择") + name + QStringLiteral("程序"));
    row->addWidget(choose);
    holder->setToolTip(edit->toolTip());
    return holder;
}

void MainWindow::build_task_tab() {
    QGridLayout* grid = tab(QStringLiteral("转换与任务"), texts::task_tab_tip);
    const Options defaults;
    office_engine = combo({{QStringLiteral("自动选择"), QStringLiteral("auto")},
                           {QStringLiteral("Microsoft Word"), QStringLiteral("word")},
                           {QStringLiteral("LibreOffice"), QStringLiteral("libreoffice")},
                           {QStringLiteral("内置 DOCX"), QStringLiteral("builtin")}},
                          texts::office_engine_tip);
    memory = spin(64, 2048, defaults.memory_mb, QStringLiteral(" MB"), texts::memory_tip);
    memory->setSingleStep(64);
    timeout = spin(0, 86400, defaults.timeout, QStringLiteral(" 秒"), texts::timeout_tip);
    timeout->setSpecialValueText(QStringLiteral("0 · 不限时"));
    html_wait = spin(1, 120, defaults.html_wait, QStringLiteral(" 秒"), texts::html_wait_tip);
    html_network = check_box(QStringLiteral("允许网页联网"), texts::html_network_tip);
    file_group = combo({{QStringLiteral("全部支持格式"), QStringLiteral("all")},
                        {QStringLiteral("PDF / 电子书"), QStringLiteral("pdf")},
                        {QStringLiteral("文本 / 日志"), QStringLiteral("text")},
                        {QStringLiteral("HTML 网页"), QStringLiteral("html")},
                        {QStringLiteral("Office 文档"), QStringLiteral("office")}},
                       texts::file_group_tip);
    office_path = line_edit(QStringLiteral("自动查找 soffice.exe"), {});
    browser_path = line_edit(QStringLiteral("自动查找 Edge / Chrome"), {});
    suffix = line_edit(QStringLiteral("可选，如 _长图"), texts::suffix_tip);

    field(grid, 0, 0, QStringLiteral("Office 引擎"), office_engine);
    field(grid, 0, 1, QStringLiteral("图像内存"), memory);
    field(grid, 0, 2, QStringLiteral("单文件时限"), timeout);
    field(grid, 1, 0, QStringLiteral("网页等待"), html_wait);
    field(grid, 1, 1, QStringLiteral("远程资源"), html_network);
    field(grid, 1, 2, QStringLiteral("格式筛选"), file_group);
    // The labels name the rows; the fields inside take their names for assistive technology.
    field(grid, 2, 0, QStringLiteral("LibreOffice"),
          engine_path_row(office_path, texts::office_path_tip, QStringLiteral("LibreOffice")));
    field(grid, 2, 1, QStringLiteral("浏览器"),
          engine_path_row(browser_path, texts::browser_path_tip, QStringLiteral("浏览器")));
    field(grid, 2, 2, QStringLiteral("名称后缀"), suffix);
}

QWidget* MainWindow::build_progress_card() {
    auto [widget, layout] =
        card(QStringLiteral("进度及日志"), standard_icon(QStyle::SP_FileDialogInfoView));

    auto* progress_row = new QHBoxLayout;
    progress_row->setSpacing(9);
    status_label = new QLabel(QStringLiteral("就绪"));
    status_label->setObjectName(QStringLiteral("statusLabel"));
    status_label->setAlignment(Qt::AlignCenter);
    status_label->setMinimumWidth(76);
    status_label->setToolTip(texts::status_tip);
    progress_bar = new QProgressBar;
    progress_bar->setRange(0, 1000);
    progress_bar->setValue(0);
    progress_bar->setFormat(QStringLiteral("0.0%"));
    progress_bar->setAlignment(Qt::AlignCenter);
    progress_bar->setToolTip(texts::progress_tip);
    progress_row->addWidget(status_label, 1);
    progress_row->addWidget(progress_bar, 9);
    layout->addLayout(progress_row);

    detail_label = new QLabel(QStringLiteral("等待选择文档"));
    detail_label->setObjectName(QStringLiteral("detailLabel"));
    detail_label->setMinimumWidth(0);
    detail_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(detail_label);

    log_edit = new QTextEdit;
    log_edit->setObjectName(QStringLiteral("logEdit"));
    log_edit->setReadOnly(true);
    log_edit->setAcceptRichText(false);
    log_edit->setMinimumHeight(layout_values(compact).log_minimum_height);
    log_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    log_edit->document()->setMaximumBlockCount(200);
    log_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    log_edit->setToolTip(texts::log_tip);
    log_edit->setAccessibleName(QStringLiteral("日志"));
    layout->addWidget(log_edit, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    count_label = new QLabel(QStringLiteral("成功 0 · 失败 0 · 输出 0 张"));
    count_label->setObjectName(QStringLiteral("detailLabel"));
    open_button = button(
        QStringLiteral("打开目录"), texts::open_button_tip, [this] { open_output(); },
        QStringLiteral("secondary"));
    export_button = button(
        QStringLiteral("导出日志"), texts::export_tip, [this] { export_logs(); },
        QStringLiteral("secondary"));
    clear_button = button(
        QStringLiteral("清空日志"), texts::clear_tip, [this] { log_edit->clear(); },
        QStringLiteral("secondary"));
    footer->addWidget(count_label, 1);
    footer->addWidget(open_button);
    footer->addWidget(export_button);
    footer->addWidget(clear_button);
    move_into_heading(layout, footer);
    return widget;
}

void MainWindow::sync_recursive(bool checked) {
    preserve->setEnabled(checked);
    if (!checked) {
        preserve->setChecked(false);
    }
}

void MainWindow::sync_parameters() {
    const auto is = [](const QComboBox* combo, std::string_view text) {
        return combo->currentData().toString().toStdString() == text;
    };
    width_spin->setEnabled(is(sizing, sizing_text(Sizing::width)));
    // Quality applies to the lossy formats only.
    quality->setEnabled(!is(image_format, image_format_info(ImageFormat::png).text));
}

} // namespace tessvane::ui
