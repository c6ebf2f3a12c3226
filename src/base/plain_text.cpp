/*
 * Fills the numbered places of a translated text from a list of strings.
 */
#include "base/plain_text.h"

#include "base/texts.h"

namespace tessvane {

std::string plain_text(const char* source, const std::vector<std::string>& arguments) {
    const std::string translated = Texts::tr(source).toStdString();
    // One pass, as text() does: a value holding "%2" stays as it is.
    std::string out;
    for (std::size_t i = 0; i < translated.size(); ++i) {
        const char c = translated[i];
        std::size_t end = i + 1;
        std::size_t number = 0;
        // At most two digits count: "%123" is place 12 followed by a plain 3.
        while (c == '%' && end < translated.size() && end - i <= 2 && translated[end] >= '0' &&
               translated[end] <= '9') {
            number = number * 10 + static_cast<std::size_t>(translated[end] - '0');
            ++end;
        }
        // For 0 or a number beyond the arguments only the '%' is written here; its digits follow
        // as ordinary characters.
        if (number >= 1 && number <= arguments.size()) {
            out += arguments[number - 1];
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tessvane
