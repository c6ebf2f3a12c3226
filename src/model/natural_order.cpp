/*
 * Orders text so that runs of digits compare by value: "page2" comes before "page10". Two
 * positions move through both strings together, taking a whole run where both have digits and one
 * byte elsewhere, until a difference decides.
 */
#include "model/natural_order.h"

namespace tessvane {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool natural_less(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0, j = 0;
    int zeros_tie = 0; // the first difference in leading zeros, used when all else is equal
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t a_end = i, b_end = j;
            while (a_end < a.size() && is_digit(a[a_end])) {
                ++a_end;
            }
            while (b_end < b.size() && is_digit(b[b_end])) {
                ++b_end;
            }
            std::size_t a_first = i, b_first = j;
            // The last digit is kept even when it is zero, so "000" is compared as "0".
            while (a_first + 1 < a_end && a[a_first] == '0') {
                ++a_first;
            }
            while (b_first + 1 < b_end && b[b_first] == '0') {
                ++b_first;
            }
            const std::string_view a_number = a.substr(a_first, a_end - a_first);
            const std::string_view b_number = b.substr(b_first, b_end - b_first);
            // With leading zeros gone, the longer run is the larger number; no conversion to an
            // integer means no run can overflow.
            if (a_number.size() != b_number.size()) {
                return a_number.size() < b_number.size();
            }
            if (a_number != b_number) {
                return a_number < b_number;
            }
            // "a1" comes before "a01", but only if nothing later differs.
            if (zeros_tie == 0 && a_end - i != b_end - j) {
                zeros_tie = a_end - i < b_end - j ? -1 : 1;
            }
            i = a_end;
            j = b_end;
            continue;
        }
        if (a[i] != b[j]) {
            // Compared as unsigned, so that UTF-8 bytes above 0x7F sort after ASCII where char is
            // signed.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        return j < b.size(); // the one that ended first comes first
    }
    return zeros_tie < 0;
}

} // namespace tessvane
