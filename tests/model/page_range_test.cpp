/*
 * Checks how a page selection text becomes zero-based, inclusive page intervals, and which of two
 * messages a malformed text is refused with. Two tables drive the tests, and each row goes through
 * both page_intervals and validate_range, so the two must agree on what is well formed. The page
 * count affects only the resulting intervals, not whether a text is accepted.
 */
#include "base/errors.h"
#include "model/page_range.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tessvane {
namespace {

using Intervals = std::vector<std::pair<int, int>>;

const std::string format_message = "页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。";
const std::string order_message = "页码区间的结束页不能小于开始页。";

struct SelectionCase {
    const char* name;
    std::string text;
    int count;
    Intervals expected;
};

// Overlapping or touching intervals are joined and the result is sorted. In the "10-,1-5，4-6, 8"
// row with 20 pages, 1-5 and 4-6 give {0, 4} and {3, 5}, which join to {0, 5}; 8 stays alone
// because page 7 is not selected.
const SelectionCase selection_cases[] = {
    {"blank_no_pages", "", 0, {}},
    {"blank_is_all_pages", " \t\u3000 ", 7, {{0, 6}}},
    {"open_range_past_end", "5-", 3, {}},
    {"merge_overlap_keep_gap", "10-,1-5，4-6, 8", 20, {{0, 5}, {7, 7}, {9, 19}}},
    {"adjacent_ranges_merge", "1-3,4-5", 10, {{0, 4}}},
    {"end_cut_to_last_page", "8-30", 10, {{7, 9}}},
    {"single_page_past_end", "12", 10, {}},
    {"one_page_range", "3-3", 5, {{2, 2}}},
    {"blanks_around_hyphen", "  2 - 4  ", 10, {{1, 3}}},
    {"ideographic_and_nbsp_blanks", "1\u3000，\u00a03 -\u3000", 5, {{0, 0}, {2, 4}}},
    {"unsorted_duplicates", "5,5,1", 9, {{0, 0}, {4, 4}}},
    {"last_page_open_range", "1-", 1, {{0, 0}}},
    {"huge_page_dropped", "99999999999999999999", 10, {}},
    {"huge_end_cut", "2-99999999999999999999", 10, {{1, 9}}},
    {"unicode_digit_after_first", "1\uff10", 20, {{9, 9}}}, // "1０" reads as 10
};

TEST(PageIntervals, SelectsMergedZeroBasedIntervals) {
    for (const SelectionCase& c : selection_cases) {
        SCOPED_TRACE(c.name);
        // validate_range gets no page count, so texts whose pages all lie past the end must pass
        // it too.
        EXPECT_NO_THROW(validate_range(c.text));
        EXPECT_EQ(page_intervals(c.text, c.count), c.expected);
    }
}

struct RejectCase {
    const char* name;
    std::string text;
    // A reference to one of the strings above, which must therefore be defined before the table.
    const std::string& message;
};

// The huge_reversed numbers exceed 64 bits and differ only in the last digit, so clamping both to
// one maximum would hide the reversed order.
const RejectCase reject_cases[] = {
    {"zero", "0", format_message},
    {"leading_zero", "01", format_message},
    {"leading_hyphen", "-5", format_message},
    {"empty_item", "1,,2", format_message},
    {"trailing_comma", "1,", format_message},
    {"leading_comma", ",1", format_message},
    {"double_hyphen", "1--3", format_message},
    {"two_hyphens", "1-2-3", format_message},
    {"zero_end", "1-0", format_message},
    {"blank_inside_number", "1 2", format_message},
    {"semicolon", "1;2", format_message},
    {"decimal_point", "1.5", format_message},
    {"fullwidth_first_digit", "\uff11", format_message},
    {"zero_width_space_is_not_blank", "1\u200b", format_message},
    {"invalid_utf8", "1\xff", format_message},
    {"end_below_start", "5-3", order_message},
    {"second_item_reversed", "1-2, 10-9", order_message},
    {"huge_reversed", "99999999999999999999-99999999999999999998", order_message},
};

TEST(PageIntervals, RejectsWithTheMessageOfTheFault) {
    for (const RejectCase& c : reject_cases) {
        SCOPED_TRACE(c.name);
        // With 0 pages a valid text selects nothing, so this shows that the syntax is checked even
        // then.
        for (int count : {0, 50}) {
            try {
                page_intervals(c.text, count);
                ADD_FAILURE() << "page_intervals accepted the text";
            } catch (const Error& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
        try {
            validate_range(c.text);
            ADD_FAILURE() << "validate_range accepted the text";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace tessvane
