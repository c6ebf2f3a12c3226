#pragma once
// Which engine exports an Office document to PDF, and where LibreOffice is.

#include "model/options.h"

#include <string>

namespace tessvane {

enum class OfficeRoute {
    Word,              // Microsoft Word through COM automation
    LibreOffice,       // headless LibreOffice
    Builtin,           // the built-in DOCX-to-HTML route, printed by the browser
    BuiltinNotDocx,    // "builtin" chosen for a format other than .docx
    NoLibreOffice,     // "libreoffice" chosen but not found
    InstallWithWord,   // nothing usable; Word would do for this format
    InstallLibreOffice // nothing usable; only LibreOffice would do
};

// The engine for `extension` (lower case, with its dot) under the `office_engine` option.
// `word_registered` is only consulted for "auto" and a Word-capable extension.
OfficeRoute choose_office_route(const std::string& engine, const std::string& extension,
                                bool word_registered, bool libreoffice_found);

// The route of an Office document with `extension` under `options`, with the LibreOffice
// program it uses (empty when none was found): what the document job does, and what the batch
// looks at to start its shared LibreOffice.
struct OfficeChoice {
    OfficeRoute route;
    std::string libreoffice;
};
OfficeChoice choose_office_engine(const std::string& extension, const Options& options);

// True for ".doc", ".docx", ".odt" and ".rtf".
bool word_supported(const std::string& extension);

// The user-facing failure of a route that cannot run (empty for the three real routes).
std::string office_route_message(OfficeRoute route);

// The LibreOffice program: `custom` expanded when it names an existing file (never a search
// then), else "soffice" or "libreoffice" on the search path, else the usual install folders.
std::string find_office(const std::string& custom);

} // namespace tessvane
