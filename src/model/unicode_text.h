#pragma once
// Small Unicode helpers for UTF-8 text: lossy decoding, encoding, and the white-space set used
// when the engine trims or tokenises user-facing text.

#include <string>
#include <string_view>

namespace tessvane {

// Decodes UTF-8; every maximal invalid subsequence becomes one U+FFFD (the usual "replace"
// behaviour of UTF-8 decoders). Never throws for bad input.
std::u32string decode_utf8_lossy(std::string_view bytes);

// Encodes code points as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
std::string encode_utf8(std::u32string_view text);

// White space in the Unicode sense: the ASCII controls \t \n \v \f \r, U+001C..U+001F, the
// space separators (U+0020, U+00A0, U+1680, U+2000..U+200A, U+202F, U+205F, U+3000), U+0085 and
// the line and paragraph separators U+2028, U+2029.
bool is_unicode_space(char32_t c) noexcept;

// `text` without white space at both ends.
std::u32string_view trim_unicode_space(std::u32string_view text) noexcept;

} // namespace tessvane
