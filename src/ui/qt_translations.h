#pragma once
// Qt's own texts (the buttons of message boxes, the file and colour dialogs) in the window's
// language, from the translations Qt ships.

namespace tessvane::ui {

// Installs Qt's Simplified Chinese catalogue into the running application. False when it is not
// installed (Debian: qttranslations5-l10n); Qt's texts then stay English.
bool install_qt_translations();

} // namespace tessvane::ui
