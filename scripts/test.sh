#!/usr/bin/env bash
# Sets everything up, builds, and runs every test through ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" test
bash "$here/scripts/check-layers.sh"
bash "$here/scripts/check-format.sh"
bash "$here/scripts/update-translations.sh" --check
cd "$here/build"
# The tests expect the program's own language wherever they do not choose one themselves, whatever
# the locale of the machine that runs them.
export TESSVANE_LANG=zh
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
# The engine's tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# TESSVANE_SKIP_SANITIZERS=1 leaves them out of a quick local run.
if [[ "${TESSVANE_SKIP_SANITIZERS:-0}" != 1 ]]; then
  bash "$here/scripts/sanitize.sh"
fi
