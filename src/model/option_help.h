#pragma once
// One line of meaning for each option field, in the order of the option table, for the command
// line's help, its manual page and its completion. A field without its line, or a line out of
// order, does not compile. The meanings are shown through Texts::tr, in the interface language.

#include "model/options_fields.h"

#include <QtGlobal>

#include <array>
#include <string_view>

namespace tessvane {

struct OptionHelp {
    std::string_view name;
    std::string_view meaning;
};

inline constexpr std::array<OptionHelp, option_fields.size()> option_help{{
    {"recursive", QT_TRANSLATE_NOOP("Texts", "查找文件夹的所有层级，而不只是当前层")},
    {"preserve",
     QT_TRANSLATE_NOOP("Texts", "把子文件夹结构保留到输出目录（需同时启用 recursive）")},
    {"image_format", QT_TRANSLATE_NOOP("Texts", "输出图片格式；JPEG 与 WebP 按格式上限自动分段")},
    {"sizing", QT_TRANSLATE_NOOP("Texts", "尺寸方式：width 统一宽度，dpi 按渲染精度")},
    {"width",
     QT_TRANSLATE_NOOP("Texts", "每页的像素宽度（不含外边距），只在 width 尺寸方式下生效")},
    {"dpi", QT_TRANSLATE_NOOP("Texts", "dpi 尺寸方式的渲染精度；width 方式下仅作分辨率元数据")},
    {"quality", QT_TRANSLATE_NOOP("Texts", "JPEG/WebP 的压缩质量，对 PNG 无效")},
    {"gap", QT_TRANSLATE_NOOP("Texts", "相邻页面之间的空隙（像素）")},
    {"padding", QT_TRANSLATE_NOOP("Texts", "整幅长图四周的外边距（像素）")},
    {"background", QT_TRANSLATE_NOOP("Texts", "页间距和外边距的颜色，#rrggbb")},
    {"max_height",
     QT_TRANSLATE_NOOP("Texts", "单张图片的最大高度（像素），超出则分为多张；0 为不限高")},
    {"memory_mb", QT_TRANSLATE_NOOP("Texts", "图像编码缓冲的内存上限（MB）")},
    {"suffix", QT_TRANSLATE_NOOP("Texts", "追加到原文件名的后缀；留空保留原名")},
    {"page_range", QT_TRANSLATE_NOOP("Texts", "页码范围，如 1-5,8,10-；留空表示全部页")},
    {"page_size", QT_TRANSLATE_NOOP("Texts", "文本、网页和可重排文档的排版纸张")},
    {"landscape", QT_TRANSLATE_NOOP("Texts", "排版纸张改为横向")},
    {"margin_mm", QT_TRANSLATE_NOOP("Texts", "排版页边距（毫米）")},
    {"font_family", QT_TRANSLATE_NOOP("Texts", "文本及网页的默认字体")},
    {"font_size", QT_TRANSLATE_NOOP("Texts", "文本、网页及电子书的默认字号（pt）")},
    {"line_spacing", QT_TRANSLATE_NOOP("Texts", "文本排版的行距倍数")},
    {"encoding", QT_TRANSLATE_NOOP("Texts", "TXT/HTML 的编码；auto 为自动识别")},
    {"password", QT_TRANSLATE_NOOP("Texts", "加密文档的打开密码（不记忆、不写入报告）")},
    {"office_engine", QT_TRANSLATE_NOOP("Texts", "转换 Office 文档的引擎")},
    {"office_path", QT_TRANSLATE_NOOP("Texts", "LibreOffice 程序路径；留空自动查找")},
    {"browser_path", QT_TRANSLATE_NOOP("Texts", "转换网页的浏览器程序路径；留空自动查找")},
    {"html_wait", QT_TRANSLATE_NOOP("Texts", "网页加载后等待的秒数")},
    {"html_network", QT_TRANSLATE_NOOP("Texts", "允许网页联网加载远程图片、字体和样式")},
    {"timeout", QT_TRANSLATE_NOOP("Texts", "单个文档的时限（秒）；0 为不限")},
    {"report", QT_TRANSLATE_NOOP("Texts", "在输出目录写入 CSV 转换报告")},
    {"open_output", QT_TRANSLATE_NOOP("Texts", "全部结束且有成功结果时打开输出目录")},
    {"file_group", QT_TRANSLATE_NOOP("Texts", "格式筛选：只处理这一类文档")},
    {"trim",
     QT_TRANSLATE_NOOP("Texts", "裁掉空白纸面：off 不裁，end 末页止于内容下方（加页间距），pages "
                                "每页上下裁到内容并各留 8 像素纸面")},
}};

namespace detail {
constexpr bool option_help_matches_fields() {
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        if (option_help[i].name != option_fields[i].name || option_help[i].meaning.empty()) {
            return false;
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::option_help_matches_fields(),
              "option_help needs one line for each option field, in the table's order");

} // namespace tessvane
