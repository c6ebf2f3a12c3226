#!/usr/bin/env bash
# Sets everything up, builds, and starts the window. Without a display, converts a generated
# sample document into ./out with the command-line tool instead and says how to start the window.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" run

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "== starting $here/build/tessvane"
  exec "$here/build/tessvane"
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mkdir -p "$here/out"
sample="$here/build/sample/Tessvane 示例.pdf"
mkdir -p "$(dirname "$sample")"
"$here/build/tessvane-sample" "$sample"
echo "== no display: converting $sample with tessvane-batch"
"$here/build/tessvane-batch" --output "$here/out" "$sample" | tee "$here/build/sample/result.jsonl"
echo "== images in $here/out:"
ls -l "$here/out"
echo "== on a desktop, start the window with: $here/build/tessvane"
