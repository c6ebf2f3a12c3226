/*
 * Turns arbitrary text into a usable file name and shortens names to a limit. Both jobs work on
 * decoded code points and encode at the end, so a cut never splits a UTF-8 sequence.
 */
#include "model/clean_name.h"

#include "model/unicode_text.h"
#include "platform/path_rules.h"

#include <array>
#include <string_view>

namespace tessvane {

namespace {

constexpr std::size_t max_name_length = 120;

bool is_blank_or_dot(char32_t c) {
    return c == U' ' || c == U'.';
}

void trim_end(std::u32string& name) {
    while (!name.empty() && is_blank_or_dot(name.back())) {
        name.pop_back();
    }
}

// Only ASCII letters are folded: "com1" matches, while "COM0" and "COM10" do not.
bool is_reserved_device(std::u32string_view name) {
    static constexpr std::array<std::u32string_view, 4> plain = {U"CON", U"PRN", U"AUX", U"NUL"};
    std::u32string upper(name);
    for (char32_t& c : upper) {
        if (c >= U'a' && c <= U'z') {
            c = c - U'a' + U'A';
        }
    }
    for (std::u32string_view device : plain) {
        if (upper == device) {
            return true;
        }
    }
    return upper.size() == 4 && (upper.starts_with(U"COM") || upper.starts_with(U"LPT")) &&
           upper[3] >= U'1' && upper[3] <= U'9';
}

} // namespace

// `reserve` keeps units free for a suffix added later; if it uses up the whole maximum, the limit
// is 1. A name that fits is returned untouched.
std::string fit_name_length(const std::string& name, std::size_t reserve) {
    std::u32string text = decode_utf8_lossy(name);
    const std::size_t limit = max_name_units > reserve ? max_name_units - reserve : 1;
    if (name_units(text) <= limit) {
        return name;
    }
    while (!text.empty() && name_units(text) > limit) {
        text.pop_back();
    }
    // Kept in case the shortened name is nothing but blanks and dots, which trimming would leave
    // empty.
    const std::u32string cut = text;
    trim_end(text);
    return encode_utf8(text.empty() ? cut : text);
}

bool is_forbidden_name_character(char32_t c) noexcept {
    constexpr std::u32string_view forbidden = U"<>:\"/\\|?*";
    return c <= 0x1F || forbidden.find(c) != std::u32string_view::npos;
}

bool has_forbidden_name_character(const std::string& text) {
    for (char32_t c : decode_utf8_lossy(text)) {
        if (is_forbidden_name_character(c)) {
            return true;
        }
    }
    return false;
}

// For example " a:b. " becomes " a_b. " and then "a_b".
std::string clean_name(const std::string& value) {
    std::u32string name = decode_utf8_lossy(value);
    for (char32_t& c : name) {
        if (is_forbidden_name_character(c)) {
            c = U'_';
        }
    }
    std::size_t begin = 0;
    while (begin < name.size() && is_blank_or_dot(name[begin])) {
        ++begin;
    }
    name.erase(0, begin);
    trim_end(name);
    if (name.size() > max_name_length) {
        name.resize(max_name_length);
        // The cut can expose a blank or dot at the new end.
        trim_end(name);
    }
    if (name.empty()) {
        return "未命名";
    }
    // Checked after trimming, because "nul." only becomes "nul" there; it ends as "_nul".
    if (is_reserved_device(name)) {
        name.insert(name.begin(), U'_');
    }
    return encode_utf8(name);
}

} // namespace tessvane
