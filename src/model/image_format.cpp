#include "model/image_format.h"

#include "base/errors.h"
#include "model/options_fields.h"

#include <string>

namespace tessvane {

namespace {

// The row of `rows` whose text is `text`; fails naming the option's accepted values.
template <typename Row, std::size_t N>
const Row& row_of(const std::array<Row, N>& rows, std::string_view option,
                  const std::string& text) {
    for (const Row& row : rows) {
        if (row.text == text) {
            return row;
        }
    }
    throw Error(choice_message(*find_option_field(option)));
}

} // namespace

const ImageFormatInfo& image_format_info(ImageFormat format) noexcept {
    for (const ImageFormatInfo& row : image_formats) {
        if (row.format == format) {
            return row;
        }
    }
    return image_formats.front(); // unreachable: every enumerator has its row
}

const ImageFormatInfo& image_format_of(const Options& options) {
    return row_of(image_formats, "image_format", options.image_format);
}

std::string_view sizing_text(Sizing sizing) noexcept {
    for (const SizingInfo& row : sizings) {
        if (row.sizing == sizing) {
            return row.text;
        }
    }
    return sizings.front().text; // unreachable: every enumerator has its row
}

Sizing sizing_of(const Options& options) {
    return row_of(sizings, "sizing", options.sizing).sizing;
}

} // namespace tessvane
