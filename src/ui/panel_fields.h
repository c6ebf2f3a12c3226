#pragma once
// The parameter panel's table: for every option of the model's table (model/options_fields.h),
// in its order and under its name, where the panel shows the option and the texts it shows it
// with: label, tooltip, unit, placeholder, the labels of its choices (source texts of the
// catalogue, shown through shown_text). What a value may be (the
// range, step and decimals of a number, the choices of a text) and its default come from the
// model's table and record; the widget follows from the option's kind. Adding an option adds a
// row here; the builders and the options binding loop over the table.

#include "base/texts.h"
#include "model/options_fields.h"
#include "ui/main_window.h"

#include <QString>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

namespace tessvane::ui {

// Where a field sits. In a tab, a grid cell: the label at column 2 × column, the field at
// 2 × column + 1. In the path card, a cell of its grid (no label: a check box says what it is).
// In the heading row of the parameter card, before the run buttons, in the order of `column`.
enum class PanelArea : unsigned char { paths, image_tab, layout_tab, task_tab, heading };

struct PanelPlace {
    PanelArea area;
    int row = 0;
    int column = 0;
};

// How an option is shown when its kind alone does not say.
enum class PanelLook : unsigned char {
    standard,    // flag: check box; whole number: spin box; real: decimal spin box; text with
                 // choices: combo box; other text: line edit
    secret,      // a line edit that masks what is typed; the record takes it as typed, untrimmed
    engine_path, // a line edit in a row with a "…" button that chooses the program
    colour,      // a button in the colour (shown as "#RRGGBB") that opens the colour dialog
    font,        // a font combo box, which shows the family the text is really typeset in
};

// The label a combo box shows for one of the model's choices. A choice without one shows its
// value.
struct ChoiceLabel {
    std::string_view value;
    std::string_view label;
};

// The widget an option gets; the alternatives after std::monostate follow WidgetKind.
enum class WidgetKind : unsigned char { check = 1, spin, real, combo, line, colour, font };

// The window's member that names an option's widget, for the code and the tests that refer to
// that widget; std::monostate when none does. Its type is the widget's (checked below).
using WidgetSlot = std::variant<std::monostate, QCheckBox * MainWindow::*, QSpinBox * MainWindow::*,
                                QDoubleSpinBox * MainWindow::*, QComboBox * MainWindow::*,
                                QLineEdit * MainWindow::*, QPushButton * MainWindow::*,
                                QFontComboBox * MainWindow::*>;

struct PanelField {
    std::string_view name; // the option's name in the model's table
    WidgetSlot widget;     // the window's member that names the widget, if any
    PanelPlace place;
    std::string_view label{};   // the grid label, the field's name (also for assistive technology)
    std::string_view text{};    // check box: its text; line edit: its placeholder; colour button:
                                // its text until the colour is shown
    std::string_view suffix{};  // spin boxes: the unit after the number
    std::string_view special{}; // spin boxes: the text shown for the minimum
    PanelLook look = PanelLook::standard;
    std::span<const ChoiceLabel> choices{}; // combo boxes
    std::string_view tooltip;               // the field's and its label's
};

namespace choice_labels {
inline constexpr ChoiceLabel image_format[] = {{"PNG", QT_TRANSLATE_NOOP("Texts", "PNG · 无损")},
                                               {"JPEG", QT_TRANSLATE_NOOP("Texts", "JPEG · 通用")},
                                               {"WebP", QT_TRANSLATE_NOOP("Texts", "WebP · 轻量")}};
inline constexpr ChoiceLabel sizing[] = {{"width", QT_TRANSLATE_NOOP("Texts", "统一宽度")},
                                         {"dpi", QT_TRANSLATE_NOOP("Texts", "按 DPI")}};
inline constexpr ChoiceLabel encoding[] = {{"auto", QT_TRANSLATE_NOOP("Texts", "自动识别")},
                                           {"utf-8-sig", "UTF-8"},
                                           {"gb18030", "GB18030"},
                                           {"utf-16", "UTF-16"},
                                           {"utf-16-le", "UTF-16 LE"},
                                           {"utf-16-be", "UTF-16 BE"},
                                           {"big5", "Big5"},
                                           {"cp1252", "Windows-1252"}};
inline constexpr ChoiceLabel office_engine[] = {
    {"auto", QT_TRANSLATE_NOOP("Texts", "自动选择")},
    {"word", "Microsoft Word"},
    {"libreoffice", "LibreOffice"},
    {"builtin", QT_TRANSLATE_NOOP("Texts", "内置 DOCX")}};
inline constexpr ChoiceLabel file_group[] = {{"all", QT_TRANSLATE_NOOP("Texts", "全部支持格式")},
                                             {"pdf", QT_TRANSLATE_NOOP("Texts", "PDF / 电子书")},
                                             {"text", QT_TRANSLATE_NOOP("Texts", "文本 / 日志")},
                                             {"html", QT_TRANSLATE_NOOP("Texts", "HTML 网页")},
                                             {"office", QT_TRANSLATE_NOOP("Texts", "Office 文档")}};
inline constexpr ChoiceLabel trim[] = {{"off", QT_TRANSLATE_NOOP("Texts", "不裁剪")},
                                       {"end", QT_TRANSLATE_NOOP("Texts", "裁掉末页空白")},
                                       {"pages", QT_TRANSLATE_NOOP("Texts", "逐页裁掉空白")}};
} // namespace choice_labels

inline constexpr std::array<PanelField, option_fields.size()> panel_fields{{
    {.name = "recursive",
     .widget = &MainWindow::recursive,
     .place = {PanelArea::paths, 0, 3},
     .text = QT_TRANSLATE_NOOP("Texts", "遍历子目录"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "勾选后查找主文件夹的所有层级；例如包含课程/第一章。未勾选只查当前层，目录链接不跟随。")},
    {.name = "preserve",
     .widget = &MainWindow::preserve,
     .place = {PanelArea::paths, 1, 3},
     .text = QT_TRANSLATE_NOOP("Texts", "保持原路径结构"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "把子文件夹结构保留到输出目录，例如 资料/课程 → 长图/课程；必须同时启用遍历子目录。")},
    {.name = "image_format",
     .widget = &MainWindow::image_format,
     .place = {PanelArea::image_tab, 0, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "图片格式"),
     .choices = choice_labels::image_format,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "选择输出图片格式；文字推荐 PNG，分享可选 JPEG。JPEG/WebP 会按格式及内存上限自动分段。")},
    {.name = "sizing",
     .widget = &MainWindow::sizing,
     .place = {PanelArea::image_tab, 0, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "尺寸方式"),
     .choices = choice_labels::sizing,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "统一宽度适合长图阅读，例如 1200 px；按 DPI 保持纸张尺寸比例，例如 150 DPI。")},
    {.name = "width",
     .widget = &MainWindow::width_spin,
     .place = {PanelArea::image_tab, 0, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "页面宽度"),
     .suffix = " px",
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "设置每页的像素宽度，例如 1200 或 1600；不含外边距，只在统一宽度模式生效。")},
    {.name = "dpi",
     .widget = &MainWindow::dpi,
     .place = {PanelArea::image_tab, 1, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "渲染精度"),
     .suffix = " DPI",
     .tooltip =
         QT_TRANSLATE_NOOP("Texts", "按 DPI 模式的渲染精度，例如 150；统一宽度时仅作为 PNG/JPEG "
                                    "分辨率元数据，不增加实际像素。")},
    {.name = "quality",
     .widget = &MainWindow::quality,
     .place = {PanelArea::image_tab, 1, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "图片质量"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "JPEG/WebP 的压缩质量，例如 92；越高文件越大，对 PNG 无效，不能修复原图模糊。")},
    {.name = "gap",
     .widget = &MainWindow::gap,
     .place = {PanelArea::image_tab, 2, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "页间距"),
     .suffix = " px",
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "相邻页面之间的空隙，例如 16；0 为紧密拼接，以最终输出像素计算。")},
    {.name = "padding",
     .widget = &MainWindow::padding,
     .place = {PanelArea::image_tab, 2, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "外边距"),
     .suffix = " px",
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "整幅长图四周的外边距，例如 16；每侧均加此像素数，分段时不重复添加。")},
    {.name = "background",
     .widget = &MainWindow::background_button,
     .place = {PanelArea::image_tab, 2, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "背景"),
     .text = QT_TRANSLATE_NOOP("Texts", "背景颜色"),
     .look = PanelLook::colour,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "设置页间距和外边距颜色，例如浅灰或白色；不会替换文档纸张颜色。")},
    {.name = "max_height",
     .widget = &MainWindow::max_height,
     .place = {PanelArea::image_tab, 1, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "分段高度"),
     .suffix = " px",
     .special = QT_TRANSLATE_NOOP("Texts", "0 · 不限高"),
     .tooltip =
         QT_TRANSLATE_NOOP("Texts", "单张图片最大高度，例如 15000；0 "
                                    "不主动限高。格式与内存限制仍有效，分段内容连续但可能跨页。")},
    {.name = "memory_mb",
     .widget = &MainWindow::memory,
     .place = {PanelArea::task_tab, 0, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "图像内存"),
     .suffix = " MB",
     .tooltip = QT_TRANSLATE_NOOP("Texts", "限制图像编码缓冲，例如 256 MB；JPEG/WebP "
                                           "会据此分段，不是整个程序或排版引擎的总内存上限。")},
    {.name = "suffix",
     .widget = &MainWindow::suffix,
     .place = {PanelArea::task_tab, 2, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "名称后缀"),
     .text = QT_TRANSLATE_NOOP("Texts", "可选，如 _长图"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "追加到原文件名，例如 _长图；留空保留原名，重名时自动加数字，无需输入扩展名。")},
    {.name = "page_range",
     .widget = &MainWindow::page_range,
     .place = {PanelArea::layout_tab, 0, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "页码范围"),
     .text = QT_TRANSLATE_NOOP("Texts", "全部页，如 1-5,8,10-"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "选择输出页码，从 1 开始；如 1-5,8,10-。留空全部页，超出末页截断，没有匹配页则失败。")},
    {.name = "page_size",
     .widget = &MainWindow::page_size,
     .place = {PanelArea::layout_tab, 0, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "排版纸张"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "文本、网页和电子书的排版纸张，例如 A4；原 PDF 和 Office 引擎保留文档自己的纸张设置。")},
    {.name = "landscape",
     .widget = &MainWindow::landscape,
     .place = {PanelArea::layout_tab, 0, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "方向"),
     .text = QT_TRANSLATE_NOOP("Texts", "横向纸张"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "将排版纸张改为横向，适合宽表格；只影响文本、网页、内置 DOCX 和可重排电子书。")},
    {.name = "margin_mm",
     .widget = &MainWindow::margin,
     .place = {PanelArea::layout_tab, 1, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "页边距"),
     .suffix = " mm",
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "文本、网页和内置 DOCX 的纸张页边距，例如 15 mm；不同于图片外边距，过大会压缩正文。")},
    {.name = "font_family",
     .widget = &MainWindow::font_family,
     .place = {PanelArea::layout_tab, 1, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "默认字体"),
     .look = PanelLook::font,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "文本及网页默认字体，例如 Microsoft YaHei；网页局部样式可能覆盖，PDF/Office "
                  "原字体不修改。")},
    {.name = "font_size",
     .widget = &MainWindow::font_size,
     .place = {PanelArea::layout_tab, 1, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "字号"),
     .suffix = " pt",
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "文本、网页默认字号及电子书字号，例如 12 pt；原 PDF 和 Office 排版不受此项影响。")},
    {.name = "line_spacing",
     .widget = &MainWindow::line_spacing,
     .place = {PanelArea::layout_tab, 2, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "行距"),
     .suffix = QT_TRANSLATE_NOOP("Texts", " 倍"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "文本及网页默认行距，例如 1.35 倍；较大行距更疏朗，也会增加页数，网页可有自身样式。")},
    {.name = "encoding",
     .widget = &MainWindow::encoding,
     .place = {PanelArea::layout_tab, 2, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "文本编码"),
     .choices = choice_labels::encoding,
     .tooltip =
         QT_TRANSLATE_NOOP("Texts", "TXT/HTML 编码，默认自动；中文乱码可试 GB18030，繁体旧资料可试 "
                                    "Big5，编码错误不会静默丢字。")},
    {.name = "password",
     .widget = &MainWindow::password,
     .place = {PanelArea::layout_tab, 2, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "文档密码"),
     .text = QT_TRANSLATE_NOOP("Texts", "加密文档时填写"),
     .look = PanelLook::secret,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "同批 PDF 或 Word 引擎文档的打开密码；普通文档留空，密码不记忆、不写入报告。")},
    {.name = "office_engine",
     .widget = &MainWindow::office_engine,
     .place = {PanelArea::task_tab, 0, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "Office 引擎"),
     .choices = choice_labels::office_engine,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "自动优先 Word、再 LibreOffice、最后内置 DOCX；精确排版选 Word/LibreOffice，PPT/XLS 等需 "
         "LibreOffice。")},
    {.name = "office_path",
     .widget = &MainWindow::office_path,
     .place = {PanelArea::task_tab, 2, 0},
     .label = "LibreOffice",
     .text = QT_TRANSLATE_NOOP("Texts", "自动查找 soffice.exe"),
     .look = PanelLook::engine_path,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "LibreOffice 可执行程序路径；通常留空，例如 C:\\Program Files\\LibreOffice\\program\\"
         "soffice.exe。")},
    {.name = "browser_path",
     .widget = &MainWindow::browser_path,
     .place = {PanelArea::task_tab, 2, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "浏览器"),
     .text = QT_TRANSLATE_NOOP("Texts", "自动查找 Edge / Chrome"),
     .look = PanelLook::engine_path,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "HTML 和内置 DOCX 所需的 msedge.exe 或 chrome.exe；通常留空自动识别，不要填写网页地址。")},
    {.name = "html_wait",
     .widget = &MainWindow::html_wait,
     .place = {PanelArea::task_tab, 1, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "网页等待"),
     .suffix = QT_TRANSLATE_NOOP("Texts", " 秒"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "网页动态内容等待时间，例如 2–5 秒；需登录、点击或滚动才能出现的内容不会自动补全。")},
    {.name = "html_network",
     .widget = &MainWindow::html_network,
     .place = {PanelArea::task_tab, 1, 1},
     .label = QT_TRANSLATE_NOOP("Texts", "远程资源"),
     .text = QT_TRANSLATE_NOOP("Texts", "允许网页联网"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "加载网页远程图片、字体和样式时勾选；默认只处理本地资源，开启后网页可以访问网络。")},
    {.name = "timeout",
     .widget = &MainWindow::timeout,
     .place = {PanelArea::task_tab, 0, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "单文件时限"),
     .suffix = QT_TRANSLATE_NOOP("Texts", " 秒"),
     .special = QT_TRANSLATE_NOOP("Texts", "0 · 不限时"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "每个文档的处理时限，例如 600 秒；超时记录失败后继续，0 不限时，大文件可提高时限。")},
    {.name = "report",
     .widget = &MainWindow::report_check,
     .place = {PanelArea::heading, 0, 0},
     .text = QT_TRANSLATE_NOOP("Texts", "生成报告"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "保存逐文档 CSV "
                  "明细，包括结果和失败原因；例如批量归档后核对，报告自动避开已有同名文件。")},
    {.name = "open_output",
     .widget = &MainWindow::open_check,
     .place = {PanelArea::heading, 0, 1},
     .text = QT_TRANSLATE_NOOP("Texts", "完成后打开目录"),
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "全部处理结束且有成功结果时，自动打开保存目录；停止或任务异常时不自动打开。")},
    {.name = "file_group",
     .widget = &MainWindow::file_group,
     .place = {PanelArea::task_tab, 1, 2},
     .label = QT_TRANSLATE_NOOP("Texts", "格式筛选"),
     .choices = choice_labels::file_group,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts",
         "筛选本次需要处理的格式，例如只处理 PDF；同样作用于手动选择的文件，不会修改源文件。")},
    {.name = "trim",
     .widget = &MainWindow::trim,
     .place = {PanelArea::image_tab, 3, 0},
     .label = QT_TRANSLATE_NOOP("Texts", "空白裁剪"),
     .choices = choice_labels::trim,
     .tooltip = QT_TRANSLATE_NOOP(
         "Texts", "裁掉纸面上下的空白，例如单行文本不再占满整页；末页止于内容下方加页间距，逐页"
                  "裁剪时每页上下各留 8 px 纸面，宽度不变。")},
}};

// The widget the option of the model's row `option` gets when shown as `look`.
constexpr WidgetKind widget_kind(const OptionField& option, PanelLook look) {
    switch (look) {
    case PanelLook::secret:
    case PanelLook::engine_path:
        return WidgetKind::line;
    case PanelLook::colour:
        return WidgetKind::colour;
    case PanelLook::font:
        return WidgetKind::font;
    case PanelLook::standard:
        break;
    }
    if (std::holds_alternative<bool Options::*>(option.member)) {
        return WidgetKind::check;
    }
    if (std::holds_alternative<int Options::*>(option.member)) {
        return WidgetKind::spin;
    }
    if (std::holds_alternative<double Options::*>(option.member)) {
        return WidgetKind::real;
    }
    return option.choices.empty() ? WidgetKind::line : WidgetKind::combo;
}

constexpr WidgetKind widget_kind(std::size_t index) {
    return widget_kind(option_fields[index], panel_fields[index].look);
}

// A text of the table as it stands (a choice's value, a name).
inline QString panel_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A text of the table as shown, in the interface language. The table's texts are literals, so
// the view ends in the literal's terminating null.
inline QString shown_text(std::string_view text) {
    return text.empty() ? QString() : Texts::tr(text.data());
}

namespace panel_checks {
// The first row that does not fit the model's table or the panel, or panel_fields.size().
constexpr std::size_t first_misfit() {
    for (std::size_t i = 0; i < panel_fields.size(); ++i) {
        const OptionField& option = option_fields[i];
        const PanelField& panel = panel_fields[i];
        const WidgetKind kind = widget_kind(i);
        const bool text_member = std::holds_alternative<std::string Options::*>(option.member);
        const bool in_tab =
            panel.place.area != PanelArea::paths && panel.place.area != PanelArea::heading;
        const bool number = kind == WidgetKind::spin || kind == WidgetKind::real;
        bool fits =
            panel.name == option.name &&
            // the named member has the widget's type
            (panel.widget.index() == 0 || panel.widget.index() == static_cast<std::size_t>(kind)) &&
            // a look of its own is for a free text
            (panel.look == PanelLook::standard || (text_member && option.choices.empty())) &&
            // a number has a range to offer
            (!number || option.has_range()) &&
            // a field in a tab is named by its label; outside only check boxes go
            (in_tab ? !panel.label.empty() : kind == WidgetKind::check && panel.label.empty()) &&
            (panel.suffix.empty() || number) && (panel.special.empty() || number) &&
            (panel.text.empty() || kind == WidgetKind::check || kind == WidgetKind::line ||
             kind == WidgetKind::colour) &&
            (panel.choices.empty() || kind == WidgetKind::combo) && !panel.tooltip.empty();
        // Every choice label belongs to one of the model's choices.
        for (const ChoiceLabel& label : panel.choices) {
            bool known = false;
            for (const std::string_view choice : option.choices) {
                known = known || choice == label.value;
            }
            fits = fits && known;
        }
        // No two fields share a place.
        for (std::size_t j = 0; j < i; ++j) {
            const PanelPlace& other = panel_fields[j].place;
            fits = fits && !(other.area == panel.place.area && other.row == panel.place.row &&
                             other.column == panel.place.column);
        }
        if (!fits) {
            return i;
        }
    }
    return panel_fields.size();
}

// Fails to compile naming the first row that does not fit ("with Row = …").
template <std::size_t Row> constexpr bool every_row_fits() {
    static_assert(Row == panel_fields.size(),
                  "row `Row` of panel_fields does not fit its option (see first_misfit)");
    return true;
}
static_assert(every_row_fits<first_misfit()>());
} // namespace panel_checks

} // namespace tessvane::ui
