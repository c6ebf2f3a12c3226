#include "model/options_json.h"

#include "model/errors.h"
#include "model/options_fields.h"

#include <cstdint>
#include <limits>

namespace tessvane {

namespace {

struct Writer {
    nlohmann::ordered_json& out;
    const Options& options;
    std::string_view name;
    template <typename T> void operator()(T Options::*member) const {
        out[std::string(name)] = options.*member;
    }
};

struct Reader {
    Options& options;
    const nlohmann::ordered_json& value;
    std::string_view name;

    [[noreturn]] void wrong(const char* kind) const {
        throw Error("选项 " + std::string(name) + " 的值必须是" + kind + "。");
    }
    void operator()(bool Options::*member) const {
        if (!value.is_boolean()) {
            wrong("布尔值");
        }
        options.*member = value.get<bool>();
    }
    void operator()(int Options::*member) const {
        if (!value.is_number_integer()) {
            wrong("整数");
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            wrong("整数");
        }
        options.*member = static_cast<int>(v);
    }
    void operator()(double Options::*member) const {
        if (!value.is_number()) {
            wrong("数字");
        }
        options.*member = value.get<double>();
    }
    void operator()(std::string Options::*member) const {
        if (!value.is_string()) {
            wrong("文本");
        }
        options.*member = value.get<std::string>();
    }
};

} // namespace

nlohmann::ordered_json options_to_json(const Options& options) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& field : option_fields) {
        std::visit(Writer{out, options, field.name}, field.member);
    }
    return out;
}

Options options_from_json(const nlohmann::ordered_json& object, Options base) {
    if (!object.is_object()) {
        throw Error("选项必须是 JSON 对象。");
    }
    for (const auto& [key, value] : object.items()) {
        const OptionField* found = nullptr;
        for (const auto& field : option_fields) {
            if (field.name == key) {
                found = &field;
                break;
            }
        }
        if (found == nullptr) {
            throw Error("未知的选项：" + key);
        }
        std::visit(Reader{base, value, found->name}, found->member);
    }
    return base;
}

} // namespace tessvane
