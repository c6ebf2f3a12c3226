#include "model/options_json.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/options_fields.h"

#include <algorithm>
#include <cmath>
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

// A number as text without a fraction part when it has none ("32768", "0.1").
std::string number_text(double value) {
    std::string text = nlohmann::json(value).dump();
    if (text.size() > 2 && text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    return text;
}

void check_accepted(const OptionField& field, double value) {
    if (value < field.accepted.min || value > field.accepted.max) {
        throw Error(text(Texts::tr("选项 %1 的值必须在 %2 到 %3 之间。"), field.name,
                         number_text(field.accepted.min), number_text(field.accepted.max)));
    }
}

bool is_choice(const OptionField& field, std::string_view text) {
    return std::find(field.choices.begin(), field.choices.end(), text) != field.choices.end();
}

// A text outside the choices of a field that gives other values no meaning is refused.
void check_choice(const OptionField& field, std::string_view text) {
    if (!field.choices.empty() && !field.other_values && !is_choice(field, text)) {
        throw Error(choice_message(field));
    }
}

struct Reader {
    Options& options;
    const nlohmann::ordered_json& value;
    const OptionField& field;

    // `message` names the option with %1.
    [[noreturn]] void wrong(const QString& message) const {
        throw Error(text(message, field.name));
    }
    void operator()(bool Options::*member) const {
        if (!value.is_boolean()) {
            wrong(Texts::tr("选项 %1 的值必须是布尔值。"));
        }
        options.*member = value.get<bool>();
    }
    void operator()(int Options::*member) const {
        if (!value.is_number_integer()) {
            wrong(Texts::tr("选项 %1 的值必须是整数。"));
        }
        // An unsigned JSON number above the signed range would wrap around in get<int64_t>.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<int>::max()}) {
            check_accepted(field, static_cast<double>(value.get<std::uint64_t>()));
            wrong(Texts::tr("选项 %1 的值必须是整数。"));
        }
        const auto v = value.get<std::int64_t>();
        check_accepted(field, static_cast<double>(v));
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            wrong(Texts::tr("选项 %1 的值必须是整数。"));
        }
        options.*member = static_cast<int>(v);
    }
    void operator()(double Options::*member) const {
        if (!value.is_number()) {
            wrong(Texts::tr("选项 %1 的值必须是数字。"));
        }
        const double v = value.get<double>();
        check_accepted(field, v);
        options.*member = v;
    }
    void operator()(std::string Options::*member) const {
        if (!value.is_string()) {
            wrong(Texts::tr("选项 %1 的值必须是文本。"));
        }
        std::string text = value.get<std::string>();
        check_choice(field, text);
        options.*member = std::move(text);
    }
};

// Settings members of the lenient reader: clamped and chosen as the window's widgets would.
struct SettingsReader {
    Options& options;
    const nlohmann::ordered_json& value;
    const OptionField& field;

    struct Unfit {};

    void operator()(bool Options::*member) const {
        if (!value.is_boolean()) {
            throw Unfit{};
        }
        options.*member = value.get<bool>();
    }
    void operator()(int Options::*member) const {
        if (!value.is_number_integer()) {
            throw Unfit{};
        }
        // Compare as reals: the JSON number may lie outside every integer type.
        const double v = value.is_number_unsigned()
                             ? static_cast<double>(value.get<std::uint64_t>())
                             : static_cast<double>(value.get<std::int64_t>());
        options.*member = static_cast<int>(std::clamp(v, field.range.min, field.range.max));
    }
    void operator()(double Options::*member) const {
        if (!value.is_number()) {
            throw Unfit{};
        }
        const double v = std::clamp(value.get<double>(), field.range.min, field.range.max);
        const double scale = std::pow(10.0, field.range.decimals);
        options.*member = std::round(v * scale) / scale;
    }
    void operator()(std::string Options::*member) const {
        if (!value.is_string()) {
            throw Unfit{};
        }
        std::string text = value.get<std::string>();
        if (!field.choices.empty() && !is_choice(field, text)) {
            text = std::string(field.choices.front());
        }
        options.*member = std::move(text);
    }
};

} // namespace

void validate_options(const Options& options) {
    for (const OptionField& field : option_fields) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(options.*member)>;
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
                    check_accepted(field, static_cast<double>(options.*member));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    check_choice(field, options.*member);
                }
            },
            field.member);
    }
}

std::string options_to_settings_text(const Options& options) {
    const nlohmann::ordered_json all = options_to_json(options);
    std::string text = "{";
    for (const OptionField& field : option_fields) {
        if (!field.stored) {
            continue;
        }
        if (text.size() > 1) {
            text += ", ";
        }
        text += nlohmann::ordered_json(std::string(field.name)).dump() + ": " +
                all.at(std::string(field.name))
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return text + "}";
}

Options options_from_settings_text(std::string_view text) noexcept {
    return read_settings_text(text).value_or(Options{});
}

std::optional<Options> read_settings_text(std::string_view text) noexcept {
    try {
        const auto object = nlohmann::ordered_json::parse(text);
        if (!object.is_object()) {
            return std::nullopt;
        }
        Options options;
        for (const auto& [key, value] : object.items()) {
            const OptionField* field = find_option_field(key);
            if (field == nullptr || !field->stored) {
                continue;
            }
            std::visit(SettingsReader{options, value, *field}, field->member);
        }
        return options;
    } catch (...) {
        return std::nullopt; // not JSON, or a value its field cannot take
    }
}

nlohmann::ordered_json options_to_json(const Options& options) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& field : option_fields) {
        std::visit(Writer{out, options, field.name}, field.member);
    }
    return out;
}

Options options_from_json(const nlohmann::ordered_json& object, Options base) {
    if (!object.is_object()) {
        throw Error(text(Texts::tr("选项必须是 JSON 对象。")));
    }
    for (const auto& [key, value] : object.items()) {
        const OptionField* found = find_option_field(key);
        if (found == nullptr) {
            throw Error(text(Texts::tr("未知的选项：%1"), key));
        }
        std::visit(Reader{base, value, *found}, found->member);
    }
    return base;
}

} // namespace tessvane
