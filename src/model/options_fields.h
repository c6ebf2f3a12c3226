#pragma once
// The table of option fields: name, kind and member. Serialisation and validation read it.

#include "model/options.h"

#include <array>
#include <string_view>
#include <variant>

namespace tessvane {

using OptionMember = std::variant<bool Options::*, int Options::*, double Options::*,
                                  std::string Options::*>;

struct OptionField {
    std::string_view name;
    OptionMember member;
};

inline constexpr std::array<OptionField, 31> option_fields{{
    {"recursive", &Options::recursive},
    {"preserve", &Options::preserve},
    {"image_format", &Options::image_format},
    {"sizing", &Options::sizing},
    {"width", &Options::width},
    {"dpi", &Options::dpi},
    {"quality", &Options::quality},
    {"gap", &Options::gap},
    {"padding", &Options::padding},
    {"background", &Options::background},
    {"max_height", &Options::max_height},
    {"memory_mb", &Options::memory_mb},
    {"suffix", &Options::suffix},
    {"page_range", &Options::page_range},
    {"page_size", &Options::page_size},
    {"landscape", &Options::landscape},
    {"margin_mm", &Options::margin_mm},
    {"font_family", &Options::font_family},
    {"font_size", &Options::font_size},
    {"line_spacing", &Options::line_spacing},
    {"encoding", &Options::encoding},
    {"password", &Options::password},
    {"office_engine", &Options::office_engine},
    {"office_path", &Options::office_path},
    {"browser_path", &Options::browser_path},
    {"html_wait", &Options::html_wait},
    {"html_network", &Options::html_network},
    {"timeout", &Options::timeout},
    {"report", &Options::report},
    {"open_output", &Options::open_output},
    {"file_group", &Options::file_group},
}};

} // namespace tessvane
