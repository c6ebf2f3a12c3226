#pragma once
// Switches the program's texts to a language: the English catalogue built into the program, for
// the engine's texts (Texts::tr) and, once an application object exists, for every tr() of the
// window.

#include "base/interface_language.h"

namespace tessvane {

// Chooses the language of this process. Call it before the first text is made, and again after
// the application object is created (the catalogue is then installed into it). The language
// is also given to every program this process starts (TESSVANE_LANG), so that the document
// children of a batch speak the batch's language. Not thread-safe: call it at start-up.
void use_interface_language(Language language);

// The language chosen last; Chinese until use_interface_language is called.
Language interface_language();

} // namespace tessvane
