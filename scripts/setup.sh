#!/usr/bin/env bash
# Installs what Tessvane needs on Debian 12 (as root, or through sudo) and builds it into
# ./build. Safe to run again: installed packages are not fetched twice, built targets are not
# built twice.
#
#   scripts/setup.sh run     what building and running the programs needs; builds the window,
#                            tessvane-batch, their resource files and the sample maker
#   scripts/setup.sh test    that, and what the tests, fuzzing, sanitizers and packaging add;
#                            builds everything (the default)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
purpose="${1:-test}"
if [[ "$purpose" != run && "$purpose" != test ]]; then
  echo "usage: scripts/setup.sh [run|test]" >&2
  exit 2
fi

run_packages=(
  # toolchain
  cmake ninja-build pkg-config g++ git ca-certificates
  # libraries (libqrencode: the QR codes drawn at build time)
  qtbase5-dev qtbase5-dev-tools libmupdf-dev zlib1g-dev libsqlite3-dev libjpeg62-turbo-dev
  libwebp-dev nlohmann-json3-dev libicu-dev libuchardet-dev libzip-dev libqrencode-dev
  # libdeflate: the vectorised Adler-32 of the parallel PNG compressor
  libdeflate-dev
  # MuPDF's static library needs these, though its package does not say so
  libfreetype-dev libharfbuzz-dev libjbig2dec0-dev libopenjp2-7-dev libgumbo-dev libmujs-dev
  # fonts: Latin and CJK glyphs for typeset text and test documents; the URW clones of the
  # common PostScript/Windows families, as many desktops have them
  fontconfig fonts-dejavu-core fonts-noto-cjk fonts-wqy-microhei fonts-urw-base35
  # Qt's own translations: its dialogs and buttons in the window's language; lupdate and
  # lrelease, which compile the program's English catalogue into its resources
  qttranslations5-l10n qttools5-dev-tools qttools5-dev
  # headless browser that prints HTML sources to PDF
  chromium
  # office engine: converts Word, spreadsheet and presentation files to PDF; its Python bridge
  # lets one LibreOffice serve every Office document of a batch
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui python3-uno
)

test_packages=(
  # the test framework, and the formatter the test command checks the sources with
  libgtest-dev clang-format
  # libFuzzer for the fuzz targets (scripts/fuzz.sh)
  clang libclang-rt-14-dev
  # the Debian package and its tests: dpkg-shlibdeps finds its library dependencies; the
  # validators of the desktop entry and the metainfo, the MIME database its types are checked
  # against, the QR decoder, and strace to see where the installed window reads its icon
  dpkg-dev desktop-file-utils appstream shared-mime-info zbar-tools strace
  # a private session bus for the tests of the launcher progress and the notifications
  dbus-daemon
  # man, for the test that renders tessvane-batch's manual page
  man-db
  # exFAT and FAT32 volumes made and mounted through FUSE, for the tests of publishing to USB
  # sticks and SD cards
  exfatprogs exfat-fuse dosfstools fusefat
)

packages=("${run_packages[@]}")
if [[ "$purpose" == test ]]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "== installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
    "${missing[@]}"
fi

# One build folder for both purposes: the tests, once GoogleTest is there, are added to the
# same configuration, so that nothing the window needs is built twice.
echo "== building into $here/build"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ "$purpose" == run ]]; then
  cmake --build "$here/build" -j "$(nproc)" \
    --target tessvane tessvane-batch tessvane-sample tessvane_resource_files
else
  cmake --build "$here/build" -j "$(nproc)"
fi
