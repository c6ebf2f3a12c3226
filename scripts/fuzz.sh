#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer
# on) into ./build-fuzz and runs each for a chosen number of minutes, starting from its seeds.
# New inputs that libFuzzer finds interesting go to build-fuzz/corpus/<target>; a crashing input
# is written to build-fuzz/crash-* and belongs, once fixed, in tests/fuzz/seeds/<target>.
#
#   scripts/fuzz.sh [MINUTES] [TARGET...]     (default: 10 minutes, every target)
#
# Needs clang with libFuzzer (Debian: apt-get install clang libclang-rt-14-dev).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-10}"
shift || true

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found; install clang and libclang-rt-14-dev" >&2
  exit 1
fi

build="$here/build-fuzz"
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSVANE_FUZZ=ON -DTESSVANE_WERROR=OFF -DTESSVANE_BUILD_BENCH=OFF >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$here"/tests/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# Targets that go through files (the DOCX route, the text reader) run several times faster on a
# memory file system.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $minutes min"
  (cd "$build" && "$build/tests/$target" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
    "$corpus" "$here/tests/fuzz/seeds/$target" 2>&1 | tail -n 12)
done
