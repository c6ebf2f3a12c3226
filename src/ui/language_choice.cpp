/*
 * Settles the start-up language by trying the sources in turn: a value that is absent or not a
 * known code falls through to the next. The user's choice is read and written under one settings
 * key.
 */
#include "ui/language_choice.h"

#include <QSettings>

namespace tessvane::ui {

Language start_up_language(const EnvironmentReader& read, const QVariant& stored) {
    if (const std::optional<std::string> variable = read(language_variable)) {
        if (const std::optional<Language> language = language_of_code(*variable)) {
            return *language;
        }
    }
    if (stored.isValid()) {
        if (const std::optional<Language> language =
                language_of_code(stored.toString().trimmed().toStdString())) {
            return *language;
        }
    }
    return language_from_environment(read);
}

QVariant stored_language(const QSettings& settings) {
    return settings.value(QLatin1String(language_key));
}

void store_language(QSettings& settings, Language language) {
    settings.setValue(QLatin1String(language_key), QString::fromStdString(language_code(language)));
    // Writes the choice out now instead of leaving it to a later event loop pass.
    settings.sync();
}

} // namespace tessvane::ui
