#pragma once
// The thread body of a batch: scan, run every document through the supervisor, keep the
// counters, name serials and the CSV report, end in one of four phases.

namespace tessvane {

class BatchWorker;

void run_batch(BatchWorker& worker);

} // namespace tessvane
