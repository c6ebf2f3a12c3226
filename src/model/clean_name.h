#pragma once
// Safe file-name stems from any text.

#include <string>

namespace tessvane {

// A non-empty name of at most 120 code points that is valid on Windows: the characters < > : " /
// \ | ? * and control characters U+0000..U+001F become '_', blanks and dots go from both ends,
// an empty result becomes "未命名", and a reserved device name (CON, PRN, AUX, NUL, COM1..COM9,
// LPT1..LPT9, any case) gets a leading '_'. Callers pass a stem without extension. Input that is
// not valid UTF-8 has its bad bytes replaced by U+FFFD. Never throws for any text.
std::string clean_name(const std::string& value);

} // namespace tessvane
