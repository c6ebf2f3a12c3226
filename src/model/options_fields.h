#pragma once
// The table of option fields: each option of Options declared once, with its kind (the member's
// type), its default (the member's initial value in Options), the range and step of a number,
// the choices of a text that takes one of a fixed set of values, and whether the settings store
// keeps it. Serialisation, the readers and the window's widgets all read this table.

#include "model/image_format.h"
#include "model/options.h"
#include "model/paper.h"

#include <array>
#include <span>
#include <string>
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
    // default). Empty for flags and free texts.
    std::span<const std::string_view> choices{};
    bool stored = true; // kept by the settings store
    // Whether a value outside `choices` has a meaning of its own in the engine. When it has
    // not, the strict readers refuse it; when it has, only the panel and restored settings keep
    // to the choices.
    bool other_values = false;

    constexpr bool has_range() const noexcept { return range.min < range.max; }
};

namespace option_choices {
// The texts of a table of typed values, in its order.
template <typename Row, std::size_t N>
constexpr std::array<std::string_view, N> texts_of(const std::array<Row, N>& rows,
                                                   std::string_view Row::*text) {
    std::array<std::string_view, N> texts{};
    for (std::size_t i = 0; i < N; ++i) {
        texts[i] = rows[i].*text;
    }
    return texts;
}
inline constexpr auto image_format = texts_of(image_formats, &ImageFormatInfo::text);
inline constexpr auto sizing = texts_of(sizings, &SizingInfo::text);
inline constexpr auto page_size = texts_of(PAGE_SIZES, &PaperSize::key);
inline constexpr std::string_view encoding[] = {"auto",      "utf-8-sig", "gb18030", "utf-16",
                                                "utf-16-le", "utf-16-be", "big5",    "cp1252"};
inline constexpr std::string_view office_engine[] = {"auto", "word", "libreoffice", "builtin"};
inline constexpr std::string_view file_group[] = {"all", "pdf", "text", "html", "office"};
inline constexpr std::string_view trim[] = {"off", "end", "pages"};
} // namespace option_choices

inline constexpr std::array<OptionField, 32> option_fields{{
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
    // A named encoding goes to the decoder as it is ("utf-8" and "utf-32" are names it knows
    // beyond the panel's); a name it does not know fails when the file is opened.
    {.name = "encoding",
     .member = &Options::encoding,
     .choices = option_choices::encoding,
     .other_values = true},
    {"password", &Options::password, {}, {}, {}, false},
    // Another engine name asks for none: the document fails with the install message.
    {.name = "office_engine",
     .member = &Options::office_engine,
     .choices = option_choices::office_engine,
     .other_values = true},
    {"office_path", &Options::office_path},
    {"browser_path", &Options::browser_path},
    {"html_wait", &Options::html_wait, {0, 3600}, {1, 120}},
    {"html_network", &Options::html_network},
    {"timeout", &Options::timeout, {0, 2147483647}, {0, 86400}},
    {"report", &Options::report},
    {"open_output", &Options::open_output},
    // Another group takes every supported file, as "all" does.
    {.name = "file_group",
     .member = &Options::file_group,
     .choices = option_choices::file_group,
     .other_values = true},
    {"trim", &Options::trim, {}, {}, option_choices::trim},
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

// "选项 {name} 的值必须是以下之一：{choice}、{choice}…。" in the interface language.
std::string choice_message(const OptionField& field);

} // namespace tessvane
