#include "tools/batch_usage.h"

#include "model/option_help.h"
#include "model/options_json.h"
#include "tools/batch_arguments.h"

#include <nlohmann/json.hpp>

namespace tessvane {

namespace {

// A number without a fraction part when it has none ("1000000", "0.1").
std::string number_text(double value) {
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
    return field.name.ends_with("_path");
}

} // namespace

FlagDoc option_flag_doc(const OptionField& field) {
    static const nlohmann::ordered_json defaults = options_to_json(Options{});
    const nlohmann::ordered_json& initial = defaults.at(std::string(field.name));
    FlagDoc doc;
    const std::string flag = flag_name(field);
    doc.meaning =
        std::string(option_help[static_cast<std::size_t>(&field - option_fields.data())].meaning);
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(Options{}.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                doc.flags = {flag, "--no-" + flag.substr(2)};
                if (field.name == "recursive") {
                    doc.flags.insert(doc.flags.begin(), "-r");
                }
                doc.details = std::string("开关，默认") + (initial.get<bool>() ? "开启" : "关闭");
            } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
                doc.flags = {flag};
                doc.value = std::is_same_v<T, int> ? "N" : "X";
                doc.details = std::string(std::is_same_v<T, int> ? "整数" : "数字") + "，默认 " +
                              number_text(initial.get<double>()) + "，范围 " +
                              number_text(field.accepted.min) + " 到 " +
                              number_text(field.accepted.max);
            } else {
                doc.flags = {flag};
                const std::string text = initial.get<std::string>();
                const std::string shown = text.empty() ? "空" : text;
                if (field.choices.empty()) {
                    doc.value = is_path(field) ? "FILE" : "TEXT";
                    doc.takes_path = is_path(field);
                    doc.details = "文本，默认" + (text.empty() ? shown : " " + shown);
                } else {
                    doc.value = "VALUE";
                    for (const std::string_view choice : field.choices) {
                        doc.choices.emplace_back(choice);
                    }
                    doc.details = "可选 " + joined(doc.choices, "、") + "，默认 " + shown +
                                  (field.other_values ? "；也可填其他值" : "");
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

std::vector<FlagDoc> general_flag_docs() {
    return {
        {{"-o", "--output"}, "DIR", "保存图片和报告的输出目录（必填）", "", {}, true},
        {{"--options"},
         "JSON",
         "以一个 JSON 对象给出选项，键为下列选项名（下划线形式）",
         "",
         {},
         false},
        {{"--options-file"}, "FILE", "从文件读取同样的 JSON 对象", "", {}, true},
        {{"--shard"},
         "K/N",
         "只转换第 K 份（共 N 份）：按文档在所选文件夹下的相对路径分份，多台机器各跑一份",
         "",
         {},
         false},
        {{"--merge-reports"},
         "DIR",
         "把 DIR 中各分片的 CSV 报告合并为一份，打印合并后的路径并退出",
         "",
         {},
         true},
        {{"-q", "--quiet"}, "", "标准错误上只写错误和最后的汇总行", "", {}, false},
        {{"-h", "--help"}, "", "显示本帮助并退出", "", {}, false},
        {{"-V", "--version"}, "", "显示版本并退出", "", {}, false},
    };
}

std::vector<ExitStatusDoc> exit_status_docs() {
    return {
        {"0", "每个文档都已转换"},
        {"1", "有文档失败，或批次异常结束；--merge-reports 时有报告读不出（什么都没有写）"},
        {"2", "用法或选项错误（什么都没有开始）；--merge-reports 时文件夹中没有分片报告"},
        {"129/130/143", "被 SIGHUP/SIGINT/SIGTERM 停止"},
    };
}

std::string usage_line() {
    return "tessvane-batch [选项] -o 目录 源文件或文件夹...";
}

std::string help_text() {
    std::string text = "用法：" + usage_line() + "\n\n";
    text += "不开窗口把文档转换为长图。标准输出：每个文档一行 JSON 结果（含 source），最后一行是"
            "批次状态。\n标准错误：日志行；在终端上是一行原地刷新的进度。\n\n";
    const auto row = [&](const FlagDoc& doc) {
        text += "  " + joined(doc.flags, ", ") + (doc.value.empty() ? "" : " " + doc.value) +
                "\n      " + doc.meaning + (doc.details.empty() ? "" : "。" + doc.details) + "\n";
    };
    text += "常规：\n";
    for (const FlagDoc& doc : general_flag_docs()) {
        row(doc);
    }
    text += "  --\n      其后的参数都是源路径\n\n";
    text += "转换选项（开关写作 --名称 或 --no-名称，也可写 --名称=true|false；取值写作 --名称 值 "
            "或 --名称=值；可选值不区分大小写；后给出的覆盖先给出的，包括 --options 里的）：\n";
    for (const FlagDoc& doc : option_flag_docs()) {
        row(doc);
    }
    text += "\n退出状态：\n";
    for (const ExitStatusDoc& status : exit_status_docs()) {
        text += "  " + status.status +
                std::string(status.status.size() < 12 ? 12 - status.status.size() : 1, ' ') +
                status.meaning + "\n";
    }
    return text;
}

std::string version_text() {
    return std::string("tessvane-batch ") + TESSVANE_VERSION;
}

} // namespace tessvane
