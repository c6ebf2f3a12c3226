#!/usr/bin/env bash
# Builds the render and batch tests with ThreadSanitizer into ./build-tsan (CMake preset "tsan")
# and runs them there: the renderer's worker pool, strip drawer and page recorder, MuPDF's
# cloned contexts, and the batch worker's threads. Not part of scripts/test.sh (it takes long);
# run it by hand after changing anything that threads share. Extra arguments go to both test
# programs (for example --gtest_filter=ParallelRendering.*).
#
# Any report fails the run (the programs exit with status 66). tests/sanitizers/tsan.supp holds
# the reports that belong to the libraries, which are not instrumented.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

export TSAN_OPTIONS="suppressions=$here/tests/sanitizers/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
status=0
for program in render_tests batch_tests; do
  echo "== $program"
  build-tsan/tests/$program "$@" || status=1
done
exit "$status"
