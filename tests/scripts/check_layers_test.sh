#!/usr/bin/env bash
# The layer check passes on the sources as they are and fails on a copy with an include that
# goes the wrong way, with a jump construct outside its wrapper, and with folders side by side
# that include each other.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$here/scripts/check-layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

bash "$check" "$here/src" >/dev/null

expect_failure() { # NAME FILE LINE EXPECTED-TEXT
  rm -rf "$scratch/src"
  cp -r "$here/src" "$scratch/src"
  echo "$3" >>"$scratch/src/$2"
  if output="$(bash "$check" "$scratch/src")"; then
    echo "FAIL $1: the check passed"
    exit 1
  fi
  if ! grep -qF "$4" <<<"$output"; then
    echo "FAIL $1: expected '$4' in:"
    echo "$output"
    exit 1
  fi
  echo "ok $1"
}

expect_failure "platform includes model" platform/process.cpp '#include "model/options.h"' \
  'platform/process.cpp:'
expect_failure "base includes platform" base/errors.cpp '#include "platform/process.h"' \
  'base must not include platform'
expect_failure "store includes prepare" store/database.cpp '#include "prepare/preparation.h"' \
  'store must not include prepare'
expect_failure "fz_try outside the MuPDF wrapper" render/renderer.cpp 'void f(fz_context* c) { fz_try(c) {} }' \
  'fz_try belongs in render/mupdf*.cpp only'
expect_failure "setjmp outside the JPEG wrapper" render/png_writer.cpp 'int g(jmp_buf b) { return setjmp(b); }' \
  'setjmp belongs in render/jpeg_encoder.cpp only'
