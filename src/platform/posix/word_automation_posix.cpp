/*
 * Refuses every export by throwing an Error; neither the request nor the observer is used.
 */
#ifndef _WIN32
#include "base/errors.h"
#include "base/texts.h"
#include "platform/word_automation.h"

namespace tessvane {

void word_export_pdf(const WordExport&, WordObserver&) {
    throw Error(text(Texts::tr(word_automation_unavailable)));
}

} // namespace tessvane
#endif
