#pragma once
// The language the window speaks, as its user chose it: TESSVANE_LANG for one start, else the
// choice of the language menu kept in the settings store, else the desktop's locale. A choice
// made in the menu counts from the next start.

#include "base/interface_language.h"

#include <QString>
#include <QVariant>

class QSettings;

namespace tessvane::ui {

// The settings store's key of the chosen language ("zh" or "en"), beside the options.
inline constexpr char language_key[] = "language";

// TESSVANE_LANG when it reads "zh" or "en"; else `stored` when it is one of those codes; else
// the language of the environment's locale.
Language start_up_language(const EnvironmentReader& read, const QVariant& stored);

// The language stored in `settings`, else none.
QVariant stored_language(const QSettings& settings);
void store_language(QSettings& settings, Language language);

} // namespace tessvane::ui
