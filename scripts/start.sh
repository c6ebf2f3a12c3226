#!/usr/bin/env bash
# Sets everything up, builds, and converts a generated sample document into ./out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mkdir -p "$here/out"
sample="$here/build/sample/Tessvane 示例.pdf"
mkdir -p "$(dirname "$sample")"
"$here/build/tessvane-sample" "$sample"
echo "== converting $sample"
"$here/build/tessvane-batch" --output "$here/out" "$sample" | tee "$here/build/sample/result.jsonl"
echo "== images in $here/out:"
ls -l "$here/out"
