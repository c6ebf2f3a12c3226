#!/usr/bin/env bash
# Tessvane for Windows, built on Debian with MinGW-w64 and tested under Wine.
#
#   scripts/windows.sh deps [--pack FILE]   the dependency set (long, once; see scripts/windows/deps.sh)
#   scripts/windows.sh available            exits 0 when the set is there, else says why
#   scripts/windows.sh build                the programs and tests, into build-windows/
#   scripts/windows.sh test                 the tests under Wine on a private X screen
#   scripts/windows.sh package              the installer and the portable zip, into dist/
# Steps can be given together: scripts/windows.sh build test package
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TESSVANE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessvane-windows}"

# shellcheck source=windows/deps.sh
source "$root/scripts/windows/deps.sh"
# shellcheck source=windows/build.sh
source "$root/scripts/windows/build.sh"

# Whether build, test and package are all there for CI to run; until then CI skips Windows.
steps_ready=false

if (($# == 0)); then
  sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  exit 2
fi

case "$1" in
  deps) shift; deps_command "$@"; exit ;;
  hash) deps_hash; exit ;;
  available)
    if ! find_set >/dev/null; then
      missing_set_reason
      exit 1
    fi
    if [[ "$steps_ready" != true ]]; then
      echo "the Windows test and package steps are not written yet"
      exit 1
    fi
    exit 0 ;;
esac
for step in "$@"; do
  case "$step" in
    build) build_step ;;
    *) echo "windows: unknown step $step" >&2; exit 2 ;;
  esac
done
