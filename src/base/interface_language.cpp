#include "base/interface_language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tessvane {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The language a locale name ("en_US.UTF-8", "zh_CN", "C.UTF-8") asks for.
Language language_of_locale(const std::string& locale) {
    const std::string name = lower(locale);
    if (name == "c" || name == "posix" || name.rfind("c.", 0) == 0 || name.rfind("zh", 0) == 0) {
        return Language::Chinese;
    }
    return Language::English;
}

} // namespace

std::optional<std::string> process_environment(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) {
        return std::string(value);
    }
    return std::nullopt;
}

Language language_from_environment(const EnvironmentReader& read) {
    if (const auto forced = read(language_variable)) {
        if (const auto language = language_of_code(*forced)) {
            return *language;
        }
    }
    // LANGUAGE is a priority list ("en_GB:en"); its first entry decides.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = read(name);
        if (!value || value->empty()) {
            continue;
        }
        if (std::string(name) == "LANGUAGE") {
            const std::string first = value->substr(0, value->find(':'));
            if (first.empty()) {
                continue;
            }
            value = first;
        }
        return language_of_locale(*value);
    }
    return Language::Chinese;
}

std::string language_code(Language language) {
    return language == Language::English ? "en" : "zh";
}

std::optional<Language> language_of_code(const std::string& code) {
    const std::string name = lower(code);
    if (name == "zh") {
        return Language::Chinese;
    }
    if (name == "en") {
        return Language::English;
    }
    return std::nullopt;
}

} // namespace tessvane
