#include "model/options.h"

#include "base/errors.h"
#include "base/texts.h"

#include <algorithm>

namespace tessvane {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

std::int64_t memory_budget_bytes(int memory_mb) noexcept {
    return std::int64_t{std::max(memory_mb, 0)} * 1024 * 1024;
}

Rgb parse_colour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') {
        throw Error(tessvane::text(Texts::tr("背景颜色格式不正确，应为 #rrggbb。")));
    }
    unsigned char v[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex_digit(text[1 + 2 * i]);
        const int lo = hex_digit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) {
            throw Error(tessvane::text(Texts::tr("背景颜色格式不正确，应为 #rrggbb。")));
        }
        v[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return Rgb{v[0], v[1], v[2]};
}

} // namespace tessvane
