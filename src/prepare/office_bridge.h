#pragma once
// Talking to a LibreOffice that already runs: a short Python program (LibreOffice's own UNO
// bridge, python3-uno on Debian) connects to the instance, loads one document hidden and
// read-only, exports it as PDF with the export filter of its kind and closes it. The batch
// starts the instance once and hands every document job its address, so that LibreOffice
// starts once per batch instead of once per document.

#include "model/office_connection.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane {

// The Python interpreters that may carry LibreOffice's UNO module for `program` (the
// LibreOffice program), best first: the one LibreOffice ships beside its program (Windows and
// the builds of The Document Foundation), "python3" on the search path, the system's own.
std::vector<std::string> office_python_candidates(const std::string& program);

// The arguments that run the bridge: export `source` to `target` (a PDF) through the instance
// at `connection`. Exit status 0 when the document was exported or LibreOffice refused it (then
// `target` is missing and the reason is on standard error); another status when the instance
// cannot be reached or went away during the conversion.
std::vector<std::string> office_bridge_command(const OfficeConnection& connection,
                                               const std::filesystem::path& source,
                                               const std::filesystem::path& target);

// The arguments that wait up to `patience_seconds` for the instance to accept connections:
// exit status 0 once it does, 3 when it did not.
std::vector<std::string> office_probe_command(const OfficeConnection& connection,
                                              int patience_seconds);

// The arguments that check an interpreter: exit status 0 when it can import "uno".
std::vector<std::string> office_python_check(const std::string& python);

} // namespace tessvane
