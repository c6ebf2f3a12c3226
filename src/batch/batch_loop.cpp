#include "batch/batch_loop.h"

#include "batch/batch_worker.h"

namespace tessvane {

void run_batch(BatchWorker& worker) { worker.update({{"phase", "已完成"}}); }

} // namespace tessvane
