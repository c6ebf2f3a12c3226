/*
 * Checks how the interface language is picked from environment variables and how languages map to
 * their codes. The choice is made through a reader function passed in, so each case supplies its
 * own small environment and the process's real one plays no part.
 */
#include "base/interface_language.h"

#include <gtest/gtest.h>

#include <map>

namespace tessvane {
namespace {

struct Case {
    std::map<std::string, std::string> environment;
    Language expected;
};

// Chinese is the result for no setting, for C and POSIX, and for any zh locale in the table; the
// other locales give English.
TEST(InterfaceLanguage, FollowsTheLocaleVariablesInTheirOrder) {
    const Case cases[] = {
        {{}, Language::Chinese},
        {{{"LANG", "C"}}, Language::Chinese},
        {{{"LANG", "C.UTF-8"}}, Language::Chinese},
        {{{"LC_ALL", "POSIX"}}, Language::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}}, Language::Chinese},
        {{{"LANG", "zh_TW.UTF-8"}}, Language::Chinese},
        {{{"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LANG", "de_DE.UTF-8"}}, Language::English},
        // LANGUAGE first (its first entry), then LC_ALL, LC_MESSAGES, LANG; empty ones skipped
        {{{"LANGUAGE", "en_GB:zh_CN"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        {{{"LANGUAGE", "zh_CN:en"}, {"LC_ALL", "en_US.UTF-8"}}, Language::Chinese},
        {{{"LANGUAGE", ""}, {"LC_ALL", "en_US.UTF-8"}, {"LANG", "zh_CN"}}, Language::English},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US"}}, Language::Chinese},
        {{{"LC_MESSAGES", "fr_FR"}, {"LANG", "zh_CN"}}, Language::English},
        {{{"LC_ALL", ""}, {"LANG", "en_US"}}, Language::English},
        // the override wins in either direction; an unknown value is ignored
        {{{"TESSVANE_LANG", "en"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        {{{"TESSVANE_LANG", "ZH"}, {"LANGUAGE", "en"}}, Language::Chinese},
        {{{"TESSVANE_LANG", "fr"}, {"LANG", "en_US"}}, Language::English},
        {{{"TESSVANE_LANG", "fr"}}, Language::Chinese},
    };
    for (const Case& c : cases) {
        // An absent variable reads as nullopt and an empty one as "", so the cases with empty
        // values test the skipping itself and not mere absence.
        const auto read = [&c](const std::string& name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) {
                return std::nullopt;
            }
            return found->second;
        };
        // The cases have no names, so a failure shows the variables instead, in the map's
        // alphabetical order and not in order of precedence.
        std::string shown;
        for (const auto& [name, value] : c.environment) {
            shown += name + "=" + value + " ";
        }
        EXPECT_EQ(language_from_environment(read), c.expected) << shown;
    }
}

TEST(InterfaceLanguage, CodesRoundTrip) {
    for (const Language language : {Language::Chinese, Language::English}) {
        EXPECT_EQ(language_of_code(language_code(language)), language);
    }
    // Codes match in any letter case but must be whole: "english" gives no language although it
    // begins with "en".
    EXPECT_EQ(language_of_code("En"), Language::English);
    EXPECT_FALSE(language_of_code("english"));
    EXPECT_FALSE(language_of_code(""));
}

} // namespace
} // namespace tessvane
