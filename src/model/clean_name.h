#pragma once
// Safe file-name stems from any text.

#include <cstddef>
#include <string>

namespace tessvane {

// A non-empty name of at most 120 code points that is valid on Windows: the characters < > : " /
// \ | ? * and control characters U+0000..U+001F become '_', blanks and dots go from both ends,
// an empty result becomes "未命名", and a reserved device name (CON, PRN, AUX, NUL, COM1..COM9,
// LPT1..LPT9, any case) gets a leading '_'. Callers pass a stem without extension. Input that is
// not valid UTF-8 has its bad bytes replaced by U+FFFD. Never throws for any text.
std::string clean_name(const std::string& value);

// `name` (UTF-8) cut at a character so that it and `reserve` more units (the serial, part and
// extension that follow it in a file name) fit the platform's file-name limit, with blanks and
// dots gone from the new end; unchanged when it fits. Never returns an empty name for a
// non-empty one.
std::string fit_name_length(const std::string& name, std::size_t reserve);

// The units that output names add after their base: "_" and a serial, "_" and a part number,
// and the longest extension.
inline constexpr std::size_t output_name_reserve = 32;

// The characters clean_name replaces: < > : " / \ | ? * and U+0000..U+001F.
bool is_forbidden_name_character(char32_t c) noexcept;
// True when `text` (UTF-8) holds one of them.
bool has_forbidden_name_character(const std::string& text);

} // namespace tessvane
