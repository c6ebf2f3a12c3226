/*
 * Runs clean_name over a table of inputs and expected results. The cases cover forbidden and
 * control characters turned into underscores, blanks and dots trimmed from both ends, the limit of
 * 120 code points, the fallback for a name with nothing left, and the underscore put before a
 * reserved device name.
 */
#include "model/clean_name.h"

#include <gtest/gtest.h>

#include <string>

using tessvane::clean_name;

namespace {

TEST(CleanName, Cases) {
    // 119 letters and " .b" make 122 code points. The cut at 120 leaves a blank at the end, and
    // the expected 119 letters show that trimming has to happen after the cut as well.
    const std::string letters119(119, 'a');
    const std::string letters121(121, 'b');
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"plain", "报告 2024", "报告 2024"},
        {"colon", "a:b", "a_b"},
        {"every_forbidden_character", "<>:\"/\\|?*", "_________"},
        {"controls_become_underscores", std::string("a\tb\nc\x1f", 6) + std::string(1, '\0'),
         "a_b_c__"},
        {"blanks_and_dots_trimmed", " . x . ", "x"},
        {"inner_blanks_and_dots_kept", "a . b", "a . b"},
        {"other_white_space_kept", "\u3000x\u00a0", "\u3000x\u00a0"},
        {"tab_at_end_is_underscore", "x\t", "x_"},
        {"only_dots", "...", "未命名"},
        {"empty", "", "未命名"},
        {"device_name", "con", "_con"},
        {"device_name_any_case", "Com1", "_Com1"},
        {"device_name_lpt9", "lpt9", "_lpt9"},
        {"device_name_after_trim", " nul. ", "_nul"},
        {"com0_not_reserved", "COM0", "COM0"},
        {"com10_not_reserved", "COM10", "COM10"},
        {"whole_name_only", "con.txt", "con.txt"},
        {"cut_leaves_trailing_blank", letters119 + " .b", letters119},
        {"cut_at_120_code_points", letters121, std::string(120, 'b')},
        {"cut_counts_code_points_not_bytes",
         std::string(40, 'x') +
             [] {
                 // 40 + 100 code points take 340 bytes. The 120 kept are 40 + 80, which is 280
                 // bytes, so a cut that counted bytes would fail here.
                 std::string s;
                 for (int i = 0; i < 100; ++i) {
                     s += "文";
                 }
                 return s;
             }(),
         std::string(40, 'x') +
             [] {
                 std::string s;
                 for (int i = 0; i < 80; ++i) {
                     s += "文";
                 }
                 return s;
             }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_name(c.input), c.expected) << c.name;
    }
}

} // namespace
