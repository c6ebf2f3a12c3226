#pragma once
// Which language the program speaks to its user: Simplified Chinese, the program's own, or
// English. Data the program writes (report columns, result keys, settings) never changes with it.

#include <functional>
#include <optional>
#include <string>

namespace tessvane {

enum class Language { Chinese, English };

// Reads one environment variable; nullopt when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string&)>;

// The process's own environment.
std::optional<std::string> process_environment(const std::string& name);

// The variable that overrides every other choice ("zh" or "en"); the document children of a
// batch get it from their parent.
inline constexpr const char* language_variable = "TESSVANE_LANG";

// TESSVANE_LANG when it is "zh" or "en"; otherwise the first of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG that is set and not empty: a Chinese locale, "C", "POSIX" or none
// at all give Chinese, any other locale gives English.
Language language_from_environment(const EnvironmentReader& read = process_environment);

// "zh" / "en", as TESSVANE_LANG and the settings store spell them.
std::string language_code(Language language);
// The language a code names; nullopt for anything else than "zh" or "en" (any case).
std::optional<Language> language_of_code(const std::string& code);

} // namespace tessvane
