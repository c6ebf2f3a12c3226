#!/usr/bin/env bash
# Checks that the source folders include each other only downwards, and that the two C error
# models that jump (MuPDF's fz_try, libjpeg's setjmp) stay inside their wrappers.
#
#   scripts/check-layers.sh [SRC]      (default: the src folder beside this script)
#
# Layers, lowest first; a folder includes only itself and the folders before it:
#   base, platform, model, store | prepare, render, batch, ui, tools | app
# Folders on one line with "|" are side by side and never include each other.
# Prints every violation and exits 1 when there is one.
set -euo pipefail

src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}"

declare -A rank=(
  [base]=0 [platform]=1 [model]=2 [store]=3 [prepare]=3 [render]=4 [batch]=5 [ui]=6
  [tools]=7 [app]=7
)
# The files that may hold each jumping construct (a pattern): MuPDF's wrapper is
# render/mupdf.cpp with the render/mupdf_*.cpp files beside it (mupdf_images.cpp, the image
# drawing; mupdf_page_tree.cpp, the page map and page loading, which also reach into MuPDF's
# private fields).
declare -A only_in=(
  [fz_try]='render/mupdf*.cpp'
  [setjmp]=render/jpeg_encoder.cpp
)

violations=0
report() {
  echo "check-layers: $*"
  violations=$((violations + 1))
}

while IFS= read -r -d '' file; do
  relative="${file#"$src"/}"
  layer="${relative%%/*}"
  if [[ -z "${rank[$layer]+set}" ]]; then
    report "$relative: folder '$layer' has no layer"
    continue
  fi
  line_number=0
  while IFS= read -r line; do
    line_number=$((line_number + 1))
    if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
      target="${BASH_REMATCH[1]}"
      if [[ -z "${rank[$target]+set}" || "$target" == "$layer" ]]; then
        continue
      fi
      if ((rank[$target] >= rank[$layer])); then
        report "$relative:$line_number: $layer must not include $target ($line)"
      fi
    fi
    for construct in "${!only_in[@]}"; do
      if [[ "$line" =~ (^|[^a-z_])$construct[[:space:]]*\( && "$relative" != ${only_in[$construct]} ]]; then
        report "$relative:$line_number: $construct belongs in ${only_in[$construct]} only"
      fi
    done
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((violations > 0)); then
  echo "check-layers: $violations violation(s)"
  exit 1
fi
echo "check-layers: layers and jump wrappers are in order"
