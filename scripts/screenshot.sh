#!/usr/bin/env bash
# Starts the window on a virtual screen and saves a picture of it, as a person would see it on
# a fresh account (no saved settings).
#
#   scripts/screenshot.sh WIDTHxHEIGHT OUTPUT.png [guide | preview DOCUMENT]
#
# With "guide", opens the usage instructions from the menu and saves the dialog instead. With
# "preview DOCUMENT", converts the document from the window (the test build's window_program,
# build/tests/window_program) and saves the preview dialog of its long image.
# TESSVANE_LANG=en shows the English window.
# Needs a built ./build/tessvane, Xvfb, xwininfo, xdotool and ImageMagick's import
# (Debian: apt-get install xvfb x11-utils xdotool imagemagick).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size="${1:?screen size, e.g. 1920x1080}"
output="$(realpath -m "${2:?output PNG}")"
what="${3:-window}"
document="${4:-}"

for tool in Xvfb xwininfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool not found" >&2; exit 1; }
done

home="$(mktemp -d)"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${size}x24" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$app" "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
app=""
trap cleanup EXIT
sleep 1

if [[ "$what" == preview ]]; then
  [[ -f "$document" ]] || { echo "screenshot: preview needs a document" >&2; exit 1; }
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home" DISPLAY="$display" \
    "$here/build/tests/window_program" "$home/settings.ini" preview "$(realpath "$document")" \
    "$home/out" >/dev/null 2>&1 &
else
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home" DISPLAY="$display" \
    "$here/build/tessvane" >/dev/null 2>&1 &
fi
app=$!
# The id of the first window whose title starts with $1, waiting for it to appear ($2 tries of
# 0.2 s, default 50).
find_window() {
  local id=""
  for _ in $(seq "${2:-50}"); do
    id="$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null |
      awk -v title="\"$1" 'index($0, title) {print $1; exit}')"
    [[ -n "$id" ]] && break
    sleep 0.2
  done
  [[ -n "$id" ]] || { echo "screenshot: no window \"$1\" appeared" >&2; exit 1; }
  echo "$id"
}
window="$(find_window "Tessvane - By")"
sleep 1.5
if [[ "$what" == guide ]]; then
  # The guide is the first entry of the menu bar, at the window's top left; its title is in
  # the interface language (TESSVANE_LANG=en for English).
  guide_title="使用说明 · Tessvane"
  [[ "${TESSVANE_LANG:-}" == en ]] && guide_title="Guide · Tessvane"
  DISPLAY="$display" xdotool mousemove --window "$window" 40 14 click 1
  window="$(find_window "$guide_title")"
  sleep 1.5
elif [[ "$what" == preview ]]; then
  window="$(find_window "预览 · " 900)"
  sleep 3
fi
DISPLAY="$display" import -window "$window" "$output"
echo "screenshot: $output"
