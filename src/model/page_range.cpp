#include "model/page_range.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/unicode_text.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessvane {

namespace {

const char* const format_message =
    QT_TRANSLATE_NOOP("Texts", "页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。");
const char* const order_message = QT_TRANSLATE_NOOP("Texts", "页码区间的结束页不能小于开始页。");

constexpr char32_t fullwidth_comma = 0xFF0C;

// One item of the list; numbers are kept as ASCII digit strings so that any length compares
// exactly.
struct Item {
    std::string first;
    bool range = false;
    std::string last; // empty: open range (or no range)
};

// Recursive-descent matcher for
//   \s*N(?:\s*-\s*N?)?(?:\s*[,，]\s*N(?:\s*-\s*N?)?)*\s*   with N = [1-9]\d*
// where \s is Unicode white space and \d any Unicode decimal digit.
class Parser {
public:
    explicit Parser(std::u32string_view text) : text_(text) {}

    std::optional<std::vector<Item>> parse() {
        std::vector<Item> items;
        skip_space();
        if (!item(items)) {
            return std::nullopt;
        }
        for (;;) {
            const std::size_t save = pos_;
            skip_space();
            if (!at(U',') && !at(fullwidth_comma)) {
                pos_ = save;
                break;
            }
            ++pos_;
            skip_space();
            if (!item(items)) {
                return std::nullopt;
            }
        }
        skip_space();
        if (pos_ != text_.size()) {
            return std::nullopt;
        }
        return items;
    }

private:
    bool at(char32_t c) const { return pos_ < text_.size() && text_[pos_] == c; }

    void skip_space() {
        while (pos_ < text_.size() && is_unicode_space(text_[pos_])) {
            ++pos_;
        }
    }

    // [1-9]\d* as ASCII digits; nullopt (position unchanged) when none starts here.
    std::optional<std::string> number() {
        if (pos_ >= text_.size() || text_[pos_] < U'1' || text_[pos_] > U'9') {
            return std::nullopt;
        }
        std::string digits(1, static_cast<char>(text_[pos_]));
        ++pos_;
        while (pos_ < text_.size() && QChar::isDigit(static_cast<uint>(text_[pos_]))) {
            digits.push_back(
                static_cast<char>('0' + QChar::digitValue(static_cast<uint>(text_[pos_]))));
            ++pos_;
        }
        return digits;
    }

    bool item(std::vector<Item>& items) {
        Item it;
        auto first = number();
        if (!first) {
            return false;
        }
        it.first = std::move(*first);
        const std::size_t save = pos_;
        skip_space();
        if (at(U'-')) {
            ++pos_;
            it.range = true;
            const std::size_t before_blank = pos_;
            skip_space();
            if (auto last = number()) {
                it.last = std::move(*last);
            } else {
                pos_ = before_blank;
            }
        } else {
            pos_ = save;
        }
        items.push_back(std::move(it));
        return true;
    }

    std::u32string_view text_;
    std::size_t pos_ = 0;
};

// Compares two digit strings without leading zeros as integers.
bool less_than(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

// The value of a digit string, saturated far above any page count.
std::int64_t saturated(const std::string& digits) {
    constexpr std::int64_t cap = 1'000'000'000'000'000'000;
    if (digits.size() > 18) {
        return cap;
    }
    std::int64_t value = 0;
    for (char d : digits) {
        value = value * 10 + (d - '0');
    }
    return value;
}

// Parses and validates; an empty list means blank text.
std::vector<Item> parse_range(const std::string& text) {
    const std::u32string decoded = decode_utf8_lossy(text);
    if (trim_unicode_space(decoded).empty()) {
        return {};
    }
    auto items = Parser(decoded).parse();
    if (!items) {
        throw Error(tessvane::text(Texts::tr(format_message)));
    }
    for (const Item& it : *items) {
        if (!it.last.empty() && less_than(it.last, it.first)) {
            throw Error(tessvane::text(Texts::tr(order_message)));
        }
    }
    return std::move(*items);
}

} // namespace

void validate_range(const std::string& text) {
    parse_range(text);
}

std::vector<std::pair<int, int>> page_intervals(const std::string& text, int count) {
    const std::vector<Item> items = parse_range(text);
    std::vector<std::pair<int, int>> result;
    if (count <= 0) {
        return result;
    }
    if (items.empty()) {
        result.emplace_back(0, count - 1);
        return result;
    }
    const std::int64_t last_page = count - 1;
    std::vector<std::pair<int, int>> kept;
    for (const Item& it : items) {
        const std::int64_t start = saturated(it.first) - 1;
        std::int64_t end = start;
        if (it.range) {
            end = it.last.empty() ? last_page : saturated(it.last) - 1;
        }
        if (start > last_page) {
            continue;
        }
        kept.emplace_back(static_cast<int>(start), static_cast<int>(std::min(end, last_page)));
    }
    std::sort(kept.begin(), kept.end());
    for (const auto& interval : kept) {
        if (!result.empty() && static_cast<std::int64_t>(interval.first) <=
                                   static_cast<std::int64_t>(result.back().second) + 1) {
            result.back().second = std::max(result.back().second, interval.second);
        } else {
            result.push_back(interval);
        }
    }
    return result;
}

} // namespace tessvane
