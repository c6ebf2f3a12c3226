#pragma once
// Runs one document in a child process of its own: relays its events, enforces the stop
// request and the time limit, decides the outcome and cleans up after it.

#include "render/job_result.h"

#include <string>

namespace tessvane {

class BatchWorker;
class OfficeInstance;

// Returns the outcome record of `source`: the child's own record, or the stop, time-limit or
// abnormal-exit record made here. Throws when the folders cannot be created, the child cannot
// be started, `result.json` is not valid JSON, or the clean-up fails; the work and staging
// directories are removed and a half-finished publication undone on every path.
// `office`, when given, is the batch's LibreOffice: a document that goes to LibreOffice uses it,
// and one that ends abnormally (stopped, over its time limit, its child gone without a record)
// ends it.
JobResult run_one(BatchWorker& worker, const std::string& source, const std::string& output,
                  const std::string& workspace, int starting_serial = 1,
                  OfficeInstance* office = nullptr);

// The records made by the supervisor itself.
JobResult stop_record();
JobResult time_limit_record(int timeout);
JobResult abnormal_exit_record(int code);

} // namespace tessvane
