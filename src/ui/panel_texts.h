#pragma once
// The long texts of the window that belong to no option: placeholders and tooltips, by widget.
// The texts of the option fields live in their table, panel_fields.h. Each is a source text of
// the catalogue, looked up with Texts::tr where the widget is built.

#include <QtGlobal>

namespace tessvane::ui::texts {

// Path card.
inline constexpr const char* source_placeholder =
    QT_TRANSLATE_NOOP("Texts", "输入或拖入文档 / 文件夹；多个路径用英文分号分隔");
inline constexpr const char* source_tip = QT_TRANSLATE_NOOP(
    "Texts", "选择待转换文档或文件夹；多路径用英文分号分隔，例如 D:\\资料;E:\\合同.pdf。拖入替换，"
             "Ctrl+拖入追加。");
inline constexpr const char* output_placeholder =
    QT_TRANSLATE_NOOP("Texts", "输入或拖入保存文件夹；可与源文件位于同一目录");
inline constexpr const char* output_tip = QT_TRANSLATE_NOOP(
    "Texts",
    "填写一个保存目录，例如 E:\\长图；支持拖入文件夹，新目录会自动创建，已有图片不会覆盖。");
inline constexpr const char* source_browse_tip =
    QT_TRANSLATE_NOOP("Texts", "选择单个/多个文件或文件夹；也可选择追加以保留当前输入。");
inline constexpr const char* output_browse_tip =
    QT_TRANSLATE_NOOP("Texts", "选择输出文件夹，例如 E:\\长图；不会修改源文档。");

// Parameter card.
inline constexpr const char* tabs_tip =
    QT_TRANSLATE_NOOP("Texts", "按图片输出、排版范围和转换任务切换参数；切换选项卡不会丢失设置。");
inline constexpr const char* image_tab_tip =
    QT_TRANSLATE_NOOP("Texts", "设置图片格式、清晰度、边距、分段和命名。");
inline constexpr const char* layout_tab_tip =
    QT_TRANSLATE_NOOP("Texts", "设置选页、文本及网页排版；原始 PDF 和 Office 页面设置保留。");
inline constexpr const char* task_tab_tip =
    QT_TRANSLATE_NOOP("Texts", "设置 Office 引擎、网页、筛选、内存和单文件时限。");

inline constexpr const char* engine_button_tip = QT_TRANSLATE_NOOP(
    "Texts", "选择对应转换程序；例如 soffice.exe、msedge.exe 或 chrome.exe，通常可留空自动查找。");

// Actions row.
inline constexpr const char* reset_tip =
    QT_TRANSLATE_NOOP("Texts", "恢复所有参数默认值；保留源路径与保存路径，处理中不可使用。");
inline constexpr const char* start_tip = QT_TRANSLATE_NOOP(
    "Texts", "按当前路径和参数开始批量转换；处理时锁定设置，已有文件自动编号保护。");
inline constexpr const char* stop_tip = QT_TRANSLATE_NOOP(
    "Texts", "停止当前任务并清理未完成临时文件；已完成图片保留，结束外部排版可能需要数秒。");

// Progress card.
inline constexpr const char* status_tip = QT_TRANSLATE_NOOP(
    "Texts", "当前任务阶段；扫描时进度为 0%，处理后显示综合进度，完成后请同时查看失败数。");
inline constexpr const char* progress_tip = QT_TRANSLATE_NOOP(
    "Texts", "已处理文件和当前文件的综合百分比；100% 表示队列结束，并不代表每个文档都成功。");
inline constexpr const char* log_tip = QT_TRANSLATE_NOOP(
    "Texts",
    "实时保留最近 200 条日志；红色表示错误、黄色表示提醒。可选择复制，完整结果查看 CSV 报告。"
    "点击路径打开目录或文件，点击“预览”查看该文档的长图。");
inline constexpr const char* preview_tip =
    QT_TRANSLATE_NOOP("Texts", "查看最近一个文档的长图；其他文档请点击日志里“保存”行后的“预览”。双"
                               "击图片用系统的看图程序打开。");
inline constexpr const char* open_button_tip =
    QT_TRANSLATE_NOOP("Texts", "打开当前保存目录查看结果；目录不存在时会提示，处理中也可使用。");
inline constexpr const char* export_tip =
    QT_TRANSLATE_NOOP("Texts", "保存当前最多 200 条日志为 TXT；完整逐文档结果请使用生成报告功能。");
inline constexpr const char* clear_tip =
    QT_TRANSLATE_NOOP("Texts", "仅清除当前日志显示，不删除图片或 CSV 报告；后续日志继续显示。");

} // namespace tessvane::ui::texts
