#pragma once
// The long texts of the parameter panel: placeholders and tooltips, by widget.

#include <QString>

namespace tessvane::ui::texts {

// Path card.
inline const QString source_placeholder =
    QStringLiteral("输入或拖入文档 / 文件夹；多个路径用英文分号分隔");
inline const QString source_tip = QStringLiteral(
    "选择待转换文档或文件夹；多路径用英文分号分隔，例如 D:\\资料;E:\\合同.pdf。拖入替换，"
    "Ctrl+拖入追加。");
inline const QString output_placeholder =
    QStringLiteral("输入或拖入保存文件夹；可与源文件位于同一目录");
inline const QString output_tip = QStringLiteral(
    "填写一个保存目录，例如 E:\\长图；支持拖入文件夹，新目录会自动创建，已有图片不会覆盖。");
inline const QString source_browse_tip =
    QStringLiteral("选择单个/多个文件或文件夹；也可选择追加以保留当前输入。");
inline const QString output_browse_tip =
    QStringLiteral("选择输出文件夹，例如 E:\\长图；不会修改源文档。");
inline const QString recursive_tip = QStringLiteral(
    "勾选后查找主文件夹的所有层级；例如包含课程/第一章。未勾选只查当前层，目录链接不跟随。");
inline const QString preserve_tip = QStringLiteral(
    "把子文件夹结构保留到输出目录，例如 资料/课程 → 长图/课程；必须同时启用遍历子目录。");

// Parameter card.
inline const QString tabs_tip =
    QStringLiteral("按图片输出、排版范围和转换任务切换参数；切换选项卡不会丢失设置。");
inline const QString image_tab_tip = QStringLiteral("设置图片格式、清晰度、边距、分段和命名。");
inline const QString layout_tab_tip =
    QStringLiteral("设置选页、文本及网页排版；原始 PDF 和 Office 页面设置保留。");
inline const QString task_tab_tip =
    QStringLiteral("设置 Office 引擎、网页、筛选、内存和单文件时限。");

inline const QString image_format_tip = QStringLiteral(
    "选择输出图片格式；文字推荐 PNG，分享可选 JPEG。JPEG/WebP 会按格式及内存上限自动分段。");
inline const QString sizing_tip =
    QStringLiteral("统一宽度适合长图阅读，例如 1200 px；按 DPI 保持纸张尺寸比例，例如 150 DPI。");
inline const QString width_tip =
    QStringLiteral("设置每页的像素宽度，例如 1200 或 1600；不含外边距，只在统一宽度模式生效。");
inline const QString dpi_tip = QStringLiteral(
    "按 DPI 模式的渲染精度，例如 150；统一宽度时仅作为 PNG/JPEG 分辨率元数据，不增加实际像素。");
inline const QString quality_tip =
    QStringLiteral("JPEG/WebP 的压缩质量，例如 92；越高文件越大，对 PNG 无效，不能修复原图模糊。");
inline const QString max_height_tip = QStringLiteral(
    "单张图片最大高度，例如 15000；0 不主动限高。格式与内存限制仍有效，分段内容连续但可能跨页。");
inline const QString gap_tip =
    QStringLiteral("相邻页面之间的空隙，例如 16；0 为紧密拼接，以最终输出像素计算。");
inline const QString padding_tip =
    QStringLiteral("整幅长图四周的外边距，例如 16；每侧均加此像素数，分段时不重复添加。");
inline const QString background_tip =
    QStringLiteral("设置页间距和外边距颜色，例如浅灰或白色；不会替换文档纸张颜色。");
inline const QString suffix_tip =
    QStringLiteral("追加到原文件名，例如 _长图；留空保留原名，重名时自动加数字，无需输入扩展名。");
inline const QString page_range_tip = QStringLiteral(
    "选择输出页码，从 1 开始；如 1-5,8,10-。留空全部页，超出末页截断，没有匹配页则失败。");
inline const QString page_size_tip = QStringLiteral(
    "文本、网页和电子书的排版纸张，例如 A4；原 PDF 和 Office 引擎保留文档自己的纸张设置。");
inline const QString landscape_tip =
    QStringLiteral("将排版纸张改为横向，适合宽表格；只影响文本、网页、内置 DOCX 和可重排电子书。");
inline const QString margin_tip = QStringLiteral(
    "文本、网页和内置 DOCX 的纸张页边距，例如 15 mm；不同于图片外边距，过大会压缩正文。");
inline const QString font_family_tip = QStringLiteral(
    "文本及网页默认字体，例如 Microsoft YaHei；网页局部样式可能覆盖，PDF/Office 原字体不修改。");
inline const QString font_size_tip = QStringLiteral(
    "文本、网页默认字号及电子书字号，例如 12 pt；原 PDF 和 Office 排版不受此项影响。");
inline const QString line_spacing_tip = QStringLiteral(
    "文本及网页默认行距，例如 1.35 倍；较大行距更疏朗，也会增加页数，网页可有自身样式。");
inline const QString encoding_tip = QStringLiteral(
    "TXT/HTML 编码，默认自动；中文乱码可试 GB18030，繁体旧资料可试 Big5，编码错误不会静默丢字。");
inline const QString password_tip =
    QStringLiteral("同批 PDF 或 Word 引擎文档的打开密码；普通文档留空，密码不记忆、不写入报告。");
inline const QString office_engine_tip = QStringLiteral(
    "自动优先 Word、再 LibreOffice、最后内置 DOCX；精确排版选 Word/LibreOffice，PPT/XLS 等需 "
    "LibreOffice。");
inline const QString memory_tip = QStringLiteral(
    "限制图像编码缓冲，例如 256 MB；JPEG/WebP 会据此分段，不是整个程序或排版引擎的总内存上限。");
inline const QString timeout_tip = QStringLiteral(
    "每个文档的处理时限，例如 600 秒；超时记录失败后继续，0 不限时，大文件可提高时限。");
inline const QString html_wait_tip = QStringLiteral(
    "网页动态内容等待时间，例如 2–5 秒；需登录、点击或滚动才能出现的内容不会自动补全。");
inline const QString html_network_tip = QStringLiteral(
    "加载网页远程图片、字体和样式时勾选；默认只处理本地资源，开启后网页可以访问网络。");
inline const QString file_group_tip = QStringLiteral(
    "筛选本次需要处理的格式，例如只处理 PDF；同样作用于手动选择的文件，不会修改源文件。");
inline const QString office_path_tip = QStringLiteral(
    "LibreOffice 可执行程序路径；通常留空，例如 C:\\Program Files\\LibreOffice\\program\\"
    "soffice.exe。");
inline const QString browser_path_tip = QStringLiteral(
    "HTML 和内置 DOCX 所需的 msedge.exe 或 chrome.exe；通常留空自动识别，不要填写网页地址。");
inline const QString engine_button_tip = QStringLiteral(
    "选择对应转换程序；例如 soffice.exe、msedge.exe 或 chrome.exe，通常可留空自动查找。");

// Actions row.
inline const QString report_tip = QStringLiteral(
    "保存逐文档 CSV 明细，包括结果和失败原因；例如批量归档后核对，报告自动避开已有同名文件。");
inline const QString open_tip =
    QStringLiteral("全部处理结束且有成功结果时，自动打开保存目录；停止或任务异常时不自动打开。");
inline const QString reset_tip =
    QStringLiteral("恢复所有参数默认值；保留源路径与保存路径，处理中不可使用。");
inline const QString start_tip =
    QStringLiteral("按当前路径和参数开始批量转换；处理时锁定设置，已有文件自动编号保护。");
inline const QString stop_tip =
    QStringLiteral("停止当前任务并清理未完成临时文件；已完成图片保留，结束外部排版可能需要数秒。");

// Progress card.
inline const QString status_tip =
    QStringLiteral("当前任务阶段；扫描时进度为 0%，处理后显示综合进度，完成后请同时查看失败数。");
inline const QString progress_tip =
    QStringLiteral("已处理文件和当前文件的综合百分比；100% 表示队列结束，并不代表每个文档都成功。");
inline const QString log_tip = QStringLiteral(
    "实时保留最近 200 条日志；红色表示错误、黄色表示提醒。可选择复制，完整结果查看 CSV 报告。");
inline const QString open_button_tip =
    QStringLiteral("打开当前保存目录查看结果；目录不存在时会提示，处理中也可使用。");
inline const QString export_tip =
    QStringLiteral("保存当前最多 200 条日志为 TXT；完整逐文档结果请使用生成报告功能。");
inline const QString clear_tip =
    QStringLiteral("仅清除当前日志显示，不删除图片或 CSV 报告；后续日志继续显示。");

} // namespace tessvane::ui::texts
