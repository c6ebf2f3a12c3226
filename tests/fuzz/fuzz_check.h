#pragma once
// What the fuzz targets share: turning bytes into text, and failing loudly when an invariant
// breaks (abort, which both libFuzzer and the seed replay report as a crash).

#include "model/unicode_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessvane::fuzz {

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// True when `text` is well-formed UTF-8: the lossy decoder changes nothing in it.
inline bool valid_utf8(const std::string& text) {
    return encode_utf8(decode_utf8_lossy(text)) == text;
}

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace tessvane::fuzz
