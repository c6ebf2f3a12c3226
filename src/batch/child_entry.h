#pragma once
// How a document-job child is started and how it recognises such a start.
//
//   PROGRAM --tessvane-document-job SOURCE OUTPUT STAGE WORK SERIAL OPTIONS_HANDLE CHANNEL_HANDLE
//           [OFFICE_PYTHON OFFICE_ADDRESS]
//
// The options (password included) arrive as JSON through the inherited pipe OPTIONS_HANDLE,
// never on the command line, in the environment or in a file; CHANNEL_HANDLE is the shared
// memory region of the cancel event and the event channel. The last two, when given, name the
// batch's running LibreOffice (see OfficeConnection).

#include <optional>
#include <string>
#include <vector>

namespace tessvane {

inline constexpr const char* document_job_marker = "--tessvane-document-job";

// When argv is a document-job start: runs the job and returns the process exit status
// (0 once a record was written). Otherwise returns nullopt and does nothing.
std::optional<int> run_document_job_child(int argc, char** argv);

} // namespace tessvane
