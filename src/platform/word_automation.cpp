/*
 * Holds one untranslated message, which callers translate when they show it.
 */
#include "platform/word_automation.h"

#include "base/plain_text.h"

namespace tessvane {

const char* const word_automation_unavailable = QT_TRANSLATE_NOOP(
    "Texts",
    "Microsoft Word 引擎需要 Windows 的 COM 自动化支持；请改用 LibreOffice 或内置 DOCX 引擎。");

} // namespace tessvane
