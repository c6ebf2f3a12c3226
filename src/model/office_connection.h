#pragma once
// A LibreOffice that the batch keeps running for its Office documents, as a document job
// reaches it. Empty: none runs, and the job starts LibreOffice itself.

#include <string>

namespace tessvane {

struct OfficeConnection {
    std::string python;  // an interpreter that can import LibreOffice's "uno" module
    std::string address; // UNO connection text, e.g. "pipe,name=tessvane-office-1a2b"

    bool empty() const { return address.empty() || python.empty(); }
};

} // namespace tessvane
