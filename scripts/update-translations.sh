#!/usr/bin/env bash
# Brings the English catalogue up to date with the texts marked in the code, and checks it.
#
#   scripts/update-translations.sh          rewrites translations/tessvane_en.ts: new texts are
#                                           added unfinished, texts gone from the code removed
#   scripts/update-translations.sh --check  changes nothing; exits 1 when a text of the code has
#                                           no finished translation or the catalogue holds one
#                                           the code no longer has
#
# Translate the unfinished entries with Qt Linguist (linguist translations/tessvane_en.ts) or
# in any editor, and drop their type="unfinished".
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
catalogue="$here/translations/tessvane_en.ts"
lupdate="$(command -v lupdate || echo /usr/lib/qt5/bin/lupdate)"

run_lupdate() {
  (cd "$here" && "$lupdate" -silent -locations none -no-obsolete -source-language zh_CN \
    -target-language en src -ts "$1")
}

if [[ "${1:-}" != --check ]]; then
  run_lupdate "$catalogue"
  echo "unfinished: $(grep -c 'type="unfinished"' "$catalogue" || true)"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/catalogue.ts"
run_lupdate "$work/catalogue.ts"
status=0
if ! cmp -s "$catalogue" "$work/catalogue.ts"; then
  echo "check-translations: translations/tessvane_en.ts is not up to date with the code;" \
    "run scripts/update-translations.sh"
  diff -u "$catalogue" "$work/catalogue.ts" | head -40 || true
  status=1
fi
unfinished="$(grep -c 'type="unfinished"' "$work/catalogue.ts" || true)"
if [[ "$unfinished" != 0 ]]; then
  echo "check-translations: $unfinished texts have no finished English translation:"
  grep -B2 'type="unfinished"' "$work/catalogue.ts" | grep '<source>' | head -40
  status=1
fi
exit "$status"
