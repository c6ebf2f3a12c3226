#pragma once
// Chosen moments at which a test can kill a batch, as kill -9 or a power cut would. When the
// environment variable TESSVANE_TEST_CRASH names a point and the number of the pass through it
// ("link:2", "result:1"), the process kills its parent (the batch that started it) and then
// itself at that pass. Without the variable nothing happens.

namespace tessvane {

void crash_point(const char* name);

} // namespace tessvane
