#!/usr/bin/env bash
# Starts the window on a virtual screen and saves a picture of it, as a person would see it on
# a fresh account (no saved settings).
#
#   scripts/screenshot.sh WIDTHxHEIGHT OUTPUT.png
#
# Needs a built ./build/tessvane, Xvfb, xwininfo and ImageMagick's import
# (Debian: apt-get install xvfb x11-utils imagemagick).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size="${1:?screen size, e.g. 1920x1080}"
output="$(realpath -m "${2:?output PNG}")"

for tool in Xvfb xwininfo import; do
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

HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home" DISPLAY="$display" \
  "$here/build/tessvane" >/dev/null 2>&1 &
app=$!
window=""
for _ in $(seq 50); do
  window="$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null |
    awk '/"Tessvane - By/ {print $1; exit}')"
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "$window" ]] || { echo "screenshot: the window did not appear" >&2; exit 1; }
sleep 1.5
DISPLAY="$display" import -window "$window" "$output"
echo "screenshot: $output"
