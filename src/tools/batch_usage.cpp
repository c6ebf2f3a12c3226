/*
 * Holds the documentation of the command line as data and renders the --help text from it. Rows
 * for conversion options are derived from option_fields, option_help and the default Options,
 * while the general flags and exit statuses are written out by hand. The same rows feed the manual
 * page and the bash completion, so a change to one shows up in all three. Texts are looked up anew
 * on each call and not cached; only the defaults are kept.
 */
#include "tools/batch_usage.h"

#include "base/texts.h"
#include "model/option_help.h"
#include "model/options_json.h"
#include "tools/batch_arguments.h"

#include <nlohmann/json.hpp>

namespace tessvane {

namespace {

// A number without a fraction part when it has none ("1000000", "0.1").
std::string number_text(double value) {
    // The JSON writer prints a whole double with ".0", so 1000000 arrives as "1000000.0" and loses
    // its last two characters; "0.1" does not match and stays.
    std::string text = nlohmann::json(value).dump();
    if (text.size() > 2 && text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    return text;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// Options whose text is a program's path.
bool is_path(const OptionField& field) {
    // The kind is judged by the field's name alone, so a new path option needs a name with this
    // ending to get "FILE" and file completion.
    return field.name.ends_with("_path");
}

} // namespace

// Pass an element of option_fields itself, never a copy: the address of `field` gives the index of
// its help row. For the same reason option_help must keep the same order and length as
// option_fields.
FlagDoc option_flag_doc(const OptionField& field) {
    // The defaults are serialised once, on the first call. at() throws when a field's name is
    // missing from that JSON, so the table and the options writer have to agree on names.
    static const nlohmann::ordered_json defaults = options_to_json(Options{});
    const nlohmann::ordered_json& initial = defaults.at(std::string(field.name));
    FlagDoc doc;
    const std::string flag = flag_name(field);
    doc.meaning = text(Texts::tr(
        option_help[static_cast<std::size_t>(&field - option_fields.data())].meaning.data()));
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(Options{}.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                doc.flags = {flag, "--no-" + flag.substr(2)};
                // This mirrors the separate "-r" branch in read_batch_arguments(). Put in front,
                // it makes the row read "-r, --recursive, --no-recursive".
                if (field.name == "recursive") {
                    doc.flags.insert(doc.flags.begin(), "-r");
                }
                doc.details = initial.get<bool>() ? text(Texts::tr("开关，默认开启"))
                                                  : text(Texts::tr("开关，默认关闭"));
            } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
                doc.flags = {flag};
                doc.value = std::is_same_v<T, int> ? "N" : "X";
                // Reading the default as a double works for int fields too, so one helper prints
                // all three numbers; number_text() then removes the ".0" from whole ones.
                doc.details =
                    text(std::is_same_v<T, int> ? Texts::tr("整数，默认 %1，范围 %2 到 %3")
                                                : Texts::tr("数字，默认 %1，范围 %2 到 %3"),
                         number_text(initial.get<double>()), number_text(field.accepted.min),
                         number_text(field.accepted.max));
            } else {
                doc.flags = {flag};
                const std::string initial_text = initial.get<std::string>();
                // An empty default would leave a gap in the sentence, so a word for "empty" stands
                // in its place.
                const std::string shown =
                    initial_text.empty() ? tessvane::text(Texts::tr("空")) : initial_text;
                if (field.choices.empty()) {
                    doc.value = is_path(field) ? "FILE" : "TEXT";
                    // Together with a value other than "DIR", this flag makes the completion offer
                    // files instead of nothing.
                    doc.takes_path = is_path(field);
                    doc.details = initial_text.empty()
                                      ? tessvane::text(Texts::tr("文本，默认空"))
                                      : tessvane::text(Texts::tr("文本，默认 %1"), shown);
                } else {
                    doc.value = "VALUE";
                    // The choices are also kept as a list, because the completion script needs
                    // them one by one while the details only hold them joined into a sentence.
                    for (const std::string_view choice : field.choices) {
                        doc.choices.emplace_back(choice);
                    }
                    doc.details = tessvane::text(
                        field.other_values ? Texts::tr("可选 %1，默认 %2；也可填其他值")
                                           : Texts::tr("可选 %1，默认 %2"),
                        joined(doc.choices, tessvane::text(Texts::tr("、"))), shown);
                }
            }
        },
        field.member);
    return doc;
}

std::vector<FlagDoc> option_flag_docs() {
    std::vector<FlagDoc> docs;
    for (const OptionField& field : option_fields) {
        docs.push_back(option_flag_doc(field));
    }
    return docs;
}

// These rows and the branches of read_batch_arguments() are kept in step by hand: a flag added
// there appears in no help until it has a row here. An empty value text marks a flag that takes
// none, and "DIR" has a meaning beyond display, since batch_bash_completion() compares against it
// to offer folders only.
std::vector<FlagDoc> general_flag_docs() {
    return {
        {{"-o", "--output"},
         "DIR",
         text(Texts::tr("保存图片和报告的输出目录（必填）")),
         "",
         {},
         true},
        {{"--options"},
         "JSON",
         text(Texts::tr("以一个 JSON 对象给出选项，键为下列选项名（下划线形式）")),
         "",
         {},
         false},
        {{"--options-file"}, "FILE", text(Texts::tr("从文件读取同样的 JSON 对象")), "", {}, true},
        {{"--shard"},
         "K/N",
         text(Texts::tr(
             "只转换第 K 份（共 N 份）：按文档在所选文件夹下的相对路径分份，多台机器各跑一份")),
         "",
         {},
         false},
        {{"--resume"},
         "",
         text(Texts::tr("跳过输出目录中同一分片最新报告记为成功、且图片都还在的文档，报告中记为"
                        "“跳过”：重试一个已经跑过的分片时不重复转换")),
         "",
         {},
         false},
        {{"--merge-reports"},
         "DIR",
         text(Texts::tr("把 DIR 中各分片的 CSV 报告合并为一份，打印合并后的路径并退出")),
         "",
         {},
         true},
        {{"-q", "--quiet"}, "", text(Texts::tr("标准错误上只写错误和最后的汇总行")), "", {}, false},
        {{"-h", "--help"}, "", text(Texts::tr("显示本帮助并退出")), "", {}, false},
        {{"-V", "--version"}, "", text(Texts::tr("显示版本并退出")), "", {}, false},
    };
}

// The statuses are strings because one row can stand for several codes, as "129/130/143" does.
std::vector<ExitStatusDoc> exit_status_docs() {
    return {
        {"0", text(Texts::tr("每个文档都已转换"))},
        {"1",
         text(Texts::tr(
             "有文档失败，或批次异常结束；--merge-reports 时缺少某个分片的报告（其余照样合并），"
             "或有报告读不出（什么都没有写）"))},
        {"2", text(Texts::tr(
                  "用法或选项错误（什么都没有开始）；--merge-reports 时文件夹中没有分片报告"))},
        {"129/130/143", text(Texts::tr("被 SIGHUP/SIGINT/SIGTERM 停止"))},
    };
}

std::string usage_line() {
    return text(Texts::tr("tessvane-batch [选项] -o 目录 源文件或文件夹..."));
}

std::string help_text() {
    std::string help = text(Texts::tr("用法：%1"), usage_line()) + "\n\n";
    help += text(Texts::tr("不开窗口把文档转换为长图。标准输出：每个文档一行 JSON 结果（含 "
                           "source），最后一行是批次状态。\n标准错误：日志行；在终端上是一行原地"
                           "刷新的进度。")) +
            "\n\n";
    // Shared by both lists of flags so that they look alike: flags and value on one line, the
    // explanation indented by six on the next. Details follow the meaning as a second sentence
    // only when there are any.
    const auto row = [&](const FlagDoc& doc) {
        help += "  " + joined(doc.flags, ", ") + (doc.value.empty() ? "" : " " + doc.value) +
                "\n      " +
                (doc.details.empty() ? doc.meaning
                                     : text(Texts::tr("%1。%2"), doc.meaning, doc.details)) +
                "\n";
    };
    help += text(Texts::tr("常规：")) + "\n";
    for (const FlagDoc& doc : general_flag_docs()) {
        row(doc);
    }
    help += "  --\n      " + text(Texts::tr("其后的参数都是源路径")) + "\n\n";
    help += text(Texts::tr("转换选项（开关写作 --名称 或 --no-名称，也可写 --名称=true|false；取值"
                           "写作 --名称 值 或 --名称=值；可选值不区分大小写；后给出的覆盖先给出"
                           "的，包括 --options 里的）：")) +
            "\n";
    for (const FlagDoc& doc : option_flag_docs()) {
        row(doc);
    }
    help += "\n" + text(Texts::tr("退出状态：")) + "\n";
    for (const ExitStatusDoc& status : exit_status_docs()) {
        // Pads the status to 12 characters so that the meanings line up: "0" gets 11 spaces and
        // "129/130/143", with 11 characters, gets one. A status of 12 or more still gets one
        // space, and the test keeps the unsigned subtraction from wrapping around.
        help += "  " + status.status +
                std::string(status.status.size() < 12 ? 12 - status.status.size() : 1, ' ') +
                status.meaning + "\n";
    }
    return help;
}

std::string version_text() {
    return std::string("tessvane-batch ") + TESSVANE_VERSION;
}

} // namespace tessvane
