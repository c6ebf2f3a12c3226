/*
 * Assembles the manual page as one roff string, section by section, from the FlagDoc and
 * ExitStatusDoc rows of the help. Plain text goes through roff() before it is joined with markup,
 * because escaping afterwards would also destroy the font escapes and requests. The returned text
 * depends only on those rows, the version and the translations.
 */
#include "tools/batch_man_page.h"

#include "base/texts.h"
#include "tools/batch_usage.h"

#include <string_view>

namespace tessvane {

namespace {

// Chinese punctuation after which a line may break: groff breaks lines at spaces only.
constexpr std::string_view break_after[] = {"，", "。", "；", "、", "：", "）"};

// Text for roff: backslashes escaped, minus signs as such, a break point after Chinese
// punctuation, and no line that starts with a control character.
std::string roff(const std::string& text) {
    std::string out;
    // The walk goes byte by byte: the bytes of a multi-byte UTF-8 character are never "\" or "-",
    // so they are copied unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        for (const std::string_view mark : break_after) {
            // The prefix up to `i` ends with a mark only once the mark's last byte has been
            // copied, so the break point "\:" lands behind the whole character and never inside
            // it.
            if (std::string_view(text).substr(0, i + 1).ends_with(mark)) {
                out += "\\:";
            }
        }
    }
    // roff reads a line that begins with "." or "'" as a request; the zero-width "\&" in front
    // makes it ordinary text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// .TP takes the next line as the tag and what follows as the indented body, so all flags and the
// value must stay on one line. For "-o", "--output" and "DIR" the tag is "\fB\-o\fR,
// \fB\-\-output\fR \fIDIR\fR".
std::string flag_item(const FlagDoc& doc) {
    std::string line = ".TP\n";
    for (std::size_t i = 0; i < doc.flags.size(); ++i) {
        line += (i == 0 ? "" : ", ") + std::string("\\fB") + roff(doc.flags[i]) + "\\fR";
    }
    if (!doc.value.empty()) {
        line += " \\fI" + roff(doc.value) + "\\fR";
    }
    line += "\n" +
            roff(doc.details.empty() ? doc.meaning
                                     : text(Texts::tr("%1。%2"), doc.meaning, doc.details)) +
            "\n";
    return line;
}

} // namespace

std::string batch_man_page() {
    const std::string version = version_text();
    // Left alignment and no hyphenation hold for the whole page, so lines are not stretched and
    // flag names are not split by automatic hyphens.
    std::string page =
        ".TH TESSVANE\\-BATCH 1 \"\" \"" + roff(version) + "\" \"User Commands\"\n.ad l\n.nh\n";
    page += ".SH NAME\ntessvane\\-batch \\- " + roff(text(Texts::tr("不开窗口把文档转换为长图"))) +
            "\n";
    page += ".SH SYNOPSIS\n.B tessvane\\-batch\n[\\fI" + roff(text(Texts::tr("选项"))) +
            "\\fR] \\fB\\-o\\fR \\fI" + roff(text(Texts::tr("目录"))) + "\\fR \\fI" +
            roff(text(Texts::tr("源文件或文件夹"))) + "\\fR...\n";
    page +=
        ".SH DESCRIPTION\n" +
        roff(text(Texts::tr("转换每个源文件和源文件夹里的文档，每个文档写成一张或几张长图。"))) +
        "\n.PP\n" +
        roff(text(
            Texts::tr("标准输出：每个文档一行 JSON 结果记录（含 source），最后一行是批次状态。"))) +
        "\n.PP\n" +
        roff(text(Texts::tr(
            "标准错误：日志行 “时:分:秒 级别 文本”。标准错误是终端时改为一行原地刷新的"
            "进度：已完成/总数、当前文档及其百分比、已用时间和剩余时间的估计；警告和错误"
            "写在进度行上方，结束时进度行换成汇总行。使用 --quiet 时只写错误和汇总行。"))) +
        "\n"
        ".SH OPTIONS\n.SS " +
        roff(text(Texts::tr("常规"))) + "\n";
    for (const FlagDoc& doc : general_flag_docs()) {
        page += flag_item(doc);
    }
    // The "--" separator has no FlagDoc row, so its entry is written by hand here, as it is in
    // help_text().
    page += ".TP\n\\fB\\-\\-\\fR\n" + roff(text(Texts::tr("其后的参数都是源路径"))) + "\n";
    // The option syntax with its roff fonts: the translation keeps the escapes.
    page +=
        ".SS " + roff(text(Texts::tr("转换选项"))) + "\n" +
        text(Texts::tr(
            "开关写作 \\fB\\-\\-\\fR\\fI名称\\fR 或 \\fB\\-\\-no\\-\\fR\\fI名称\\fR，也可写 "
            "\\fB\\-\\-\\fR\\fI名称\\fR\\fB=true\\fR|\\fBfalse\\fR；取值写作 "
            "\\fB\\-\\-\\fR\\fI名称 值\\fR 或 \\fB\\-\\-\\fR\\fI名称\\fR\\fB=\\fR\\fI值\\fR；"
            "可选值不区分大小写。后给出的选项覆盖先给出的，包括 \\fB\\-\\-options\\fR 里的。")) +
        "\n";
    for (const FlagDoc& doc : option_flag_docs()) {
        page += flag_item(doc);
    }
    page += ".SH \"EXIT STATUS\"\n";
    // .B sets the rest of its line in bold, so the line feed after the status is what returns the
    // meaning to normal type.
    for (const ExitStatusDoc& status : exit_status_docs()) {
        page += ".TP\n.B " + roff(status.status) + "\n" + roff(status.meaning) + "\n";
    }
    return page;
}

} // namespace tessvane
