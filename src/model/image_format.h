#pragma once
// The output image formats and the two ways of sizing pages, as types. Every place that asks
// what a format means (the extension of its files, the largest side its encoder takes, whether
// its parts are encoded on a thread of their own, which writer makes them) asks this table,
// never the option text.

#include "model/limits.h"
#include "model/options.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tessvane {

enum class ImageFormat { png, jpeg, webp };

struct ImageFormatInfo {
    ImageFormat format;
    std::string_view text;      // the value of the `image_format` option
    std::string_view extension; // of the output files, dot included
    std::int64_t max_side;      // the widest and tallest image the encoder takes; 0: no limit
    // Parts are encoded on a thread of their own when the renderer runs threaded. PNG parts
    // are compressed on the worker pool instead; a thread of their own would only copy rows.
    bool encoder_thread;
};

// The writer of each format is chosen by `make_part_writer` (render/part_writers.h), one case
// per enumerator.
inline constexpr std::array<ImageFormatInfo, 3> image_formats{{
    {ImageFormat::png, "PNG", ".png", 0, false},
    {ImageFormat::jpeg, "JPEG", ".jpg", limits::jpeg_max_side, true},
    {ImageFormat::webp, "WebP", ".webp", limits::webp_max_side, true},
}};

enum class Sizing { width, dpi };

struct SizingInfo {
    Sizing sizing;
    std::string_view text; // the value of the `sizing` option
};

inline constexpr std::array<SizingInfo, 2> sizings{{
    {Sizing::width, "width"},
    {Sizing::dpi, "dpi"},
}};

const ImageFormatInfo& image_format_info(ImageFormat format) noexcept;

// The row of `options.image_format`. A text outside the table fails with the message that
// names the option and its values; the options readers refuse such a record before it gets
// here, so only a record built by hand can.
const ImageFormatInfo& image_format_of(const Options& options);

// The option text of a sizing.
std::string_view sizing_text(Sizing sizing) noexcept;

// `options.sizing` as a type; fails as image_format_of does.
Sizing sizing_of(const Options& options);

} // namespace tessvane
