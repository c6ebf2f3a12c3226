#pragma once
// Qt's own texts (the buttons of message boxes, the file and colour dialogs) in the window's
// language, from the translations Qt ships.

namespace tessvane::ui {

// Gives the running application Qt's catalogue of the interface language: Qt's Simplified
// Chinese one for Chinese, none for English (Qt's own texts are English); a catalogue installed
// by an earlier call is taken out first. False when the Chinese catalogue is not installed
// (Debian: qttranslations5-l10n); Qt's texts then stay English.
bool install_qt_translations();

} // namespace tessvane::ui
