/*
 * Converts UTF-8 bytes to code points and back, and strips white space from the decoded form.
 * Trimming tests whole code points, so UTF-8 text has to be decoded before it and encoded again
 * after. Bad input stops neither conversion but turns into U+FFFD, so only valid UTF-8 survives a
 * round trip unchanged.
 */
#include "model/unicode_text.h"

namespace tessvane {

std::u32string decode_utf8_lossy(std::string_view bytes) {
    constexpr char32_t replacement = 0xFFFD;
    std::u32string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t value = 0;
        // Only the second byte's range depends on the lead; later bytes use 80..BF. ED A0 80 fails
        // at A0, and each of its three bytes yields its own U+FFFD.
        unsigned char low = 0x80; // allowed range of the second byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0Fu;
            if (lead == 0xE0) {
                low = 0xA0; // no overlong forms
            } else if (lead == 0xED) {
                high = 0x9F; // no surrogates
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07u;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F; // nothing past U+10FFFF
            }
        } else {
            out.push_back(replacement);
            ++i;
            continue;
        }
        std::size_t used = 1;
        while (used < length && i + used < n) {
            const auto c = static_cast<unsigned char>(bytes[i + used]);
            const unsigned char lo = used == 1 ? low : 0x80;
            const unsigned char hi = used == 1 ? high : 0xBF;
            // The offending byte is not counted in used, so the outer loop reads it again as a
            // lead: E2 82 41 gives U+FFFD, then 'A'.
            if (c < lo || c > hi) {
                break;
            }
            value = (value << 6) | (c & 0x3Fu);
            ++used;
        }
        // Input that ends inside a sequence also leaves used short and gives one replacement.
        // Since used is at least 1, the loop always advances.
        out.push_back(used == length ? value : replacement);
        i += used;
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Changes only the loop's copy; the replacement then takes the three-byte branch below, as
        // U+20AC does to become E2 82 AC.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool is_unicode_space(char32_t c) noexcept {
    if (c <= 0x20) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    }
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::u32string_view trim_unicode_space(std::u32string_view text) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_unicode_space(text[begin])) {
        ++begin;
    }
    while (end > begin && is_unicode_space(text[end - 1])) {
        --end;
    }
    // The result points into the caller's storage, which must outlive it. Text of white space
    // alone gives an empty view, and begin never exceeds the size, so substr cannot throw.
    return text.substr(begin, end - begin);
}

} // namespace tessvane
