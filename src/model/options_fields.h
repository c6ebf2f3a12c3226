#pragma once
// The table of option fields: each option of Options declared once, with its kind (the member's
// type), its default (the member's initial value in Options), the range and step of a number,
// the choices of a text that takes one of a fixed set of values, and whether the settings store
// keeps it. Serialisation, the readers and the window's widgets all read this table.

#include "model/options.h"

#include <array>
#include <span>
#include <string_view>
#include <variant>

namespace tessvane {

using OptionMember =
    std::variant<bool Options::*, int Options::*, double Options::*, std::string Options::*>;

// The range of a number as the parameter panel offers it: min and max inclusive, the step of
// the spin box, and for reals the decimals it shows.
struct NumberRange {
    double min = 0;
    double max = 0;
    double step = 1;
    int decimals = 0;
};

struct OptionField {
    std::string_view name;
    OptionMember member;
    // Numbers: the values the engine takes (a record with a value outside is refused), and the
    // narrower range the parameter panel offers (restored settings are clamped to it).
    NumberRange accepted{};
    NumberRange range{};
    // Texts with fixed values: the values the panel offers (the first is not necessarily the
    // default). The engine gives other values a meaning of its own (another image format is
    // encoded like JPEG, another file group means every supported file), so only the panel and
    // restored settings keep to them. Empty for flags and free texts.
    std::span<const std::string_view> choices{};
    bool stored = true; // kept by the settings store

    bool has_range() const noexcept { return range.min < range.max; }
};

namespace option_choices {
inline constexpr std::string_view image_format[] = {"PNG", "JPEG", "WebP"};
inline constexpr std::string_view sizing[] = {"width", "dpi"};
inline constexpr std::string_view page_size[] = {"A4", "A5", "A3", "Letter", "Legal"};
inline constexpr std::string_view encoding[] = {"auto",      "utf-8-sig", "gb18030", "utf-16",
                                                "utf-16-le", "utf-16-be", "big5",    "cp1252"};
inline constexpr std::string_view office_engine[] = {"auto", "word", "libreoffice", "builtin"};
inline constexpr std::string_view file_group[] = {"all", "pdf", "text", "html", "office"};
} // namespace option_choices

inline constexpr std::array<OptionField, 31> option_fields{{
    {"recursive", &Options::recursive},
    {"preserve", &Options::preserve},
    {"image_format", &Options::image_format, {}, {}, option_choices::image_format},
    {"sizing", &Options::sizing, {}, {}, option_choices::sizing},
    {"width", &Options::width, {1, 1000000}, {320, 8192}},
    {"dpi", &Options::dpi, {1, 100000}, {36, 600}},
    {"quality", &Options::quality, {1, 100}, {1, 100}},
    {"gap", &Options::gap, {0, 1000000}, {0, 500}},
    {"padding", &Options::padding, {0, 1000000}, {0, 500}},
    {"background", &Options::background},
    {"max_height", &Options::max_height, {0, 2147483647}, {0, 2000000}},
    {"memory_mb", &Options::memory_mb, {1, 1048576}, {64, 2048, 64}},
    {"suffix", &Options::suffix},
    {"page_range", &Options::page_range},
    {"page_size", &Options::page_size, {}, {}, option_choices::page_size},
    {"landscape", &Options::landscape},
    {"margin_mm", &Options::margin_mm, {0, 1000}, {0, 45, 1, 1}},
    {"font_family", &Options::font_family},
    {"font_size", &Options::font_size, {1, 1000}, {6, 48}},
    {"line_spacing", &Options::line_spacing, {0.1, 100}, {1, 3, 0.05, 2}},
    {"encoding", &Options::encoding, {}, {}, option_choices::encoding},
    {"password", &Options::password, {}, {}, {}, false},
    {"office_engine", &Options::office_engine, {}, {}, option_choices::office_engine},
    {"office_path", &Options::office_path},
    {"browser_path", &Options::browser_path},
    {"html_wait", &Options::html_wait, {0, 3600}, {1, 120}},
    {"html_network", &Options::html_network},
    {"timeout", &Options::timeout, {0, 2147483647}, {0, 86400}},
    {"report", &Options::report},
    {"open_output", &Options::open_output},
    {"file_group", &Options::file_group, {}, {}, option_choices::file_group},
}};

// The field called `name`, or nullptr.
constexpr const OptionField* find_option_field(std::string_view name) noexcept {
    for (const OptionField& field : option_fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace tessvane
