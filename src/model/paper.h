#pragma once
// Paper sizes for typeset sources and reflowable documents.

#include "model/options.h"

#include <array>
#include <string_view>
#include <utility>

namespace tessvane {

struct PaperSize {
    std::string_view key;
    double width_mm;
    double height_mm;
};

// Portrait sizes, in the order the window lists them.
inline constexpr std::array<PaperSize, 5> PAGE_SIZES{{
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"A3", 297, 420},
    {"Letter", 215.9, 279.4},
    {"Legal", 215.9, 355.6},
}};

// (width, height) in millimetres of options.page_size, swapped when landscape. Fails (Error) on
// an unknown key.
std::pair<double, double> page_dimensions(const Options& options);

} // namespace tessvane
