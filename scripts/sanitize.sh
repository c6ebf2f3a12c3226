#!/usr/bin/env bash
# Builds the engine and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (CMake preset "asan") and runs the tests there. Tests that drive Chromium or
# LibreOffice, the corpus run and the Debian package tests are left to the ordinary build: the
# engines themselves are not instrumented, they would only add minutes, and the package is made
# from the ordinary build. Extra arguments go to ctest.
#
# Any sanitizer report fails the test it came from (UBSan halts on error, LeakSanitizer reports
# at exit); tests/sanitizers/lsan.supp holds the leaks that belong to the libraries.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

# The test programs also run while they are built (the test lists are read from them).
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)" \
  -E '^(HtmlPrinting|HtmlToPdf|LibreOffice|corpus_tests|Package\.)' "$@"
