#!/usr/bin/env bash
# The Debian package as a user gets it, in steps that ctest runs as separate tests:
#
#   package_test.sh Build       cpack -G DEB from the build folder, extracted into a scratch root
#   package_test.sh Contents    the files it installs, and how they refer to each other
#   package_test.sh Fields      its control fields; every package it names exists for apt
#   package_test.sh Validators  desktop-file-validate and appstreamcli on the installed files
#   package_test.sh Programs    the installed tessvane-batch converts a document; the installed
#                               window starts and loads its icon from /usr/share/tessvane
#
# Settings come from the environment (tests/CMakeLists.txt sets them): BUILD_DIR, WORK_DIR,
# SOURCE_DIR, CPACK, SAMPLE_EXE, VERSION, MAKER_URL, APP_ID.
set -euo pipefail

step="${1,,}"
deb="$WORK_DIR/tessvane.deb"
root="$WORK_DIR/root"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "ok"
}

step_build() {
  rm -rf "$WORK_DIR"
  mkdir -p "$WORK_DIR"
  "$CPACK" --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$WORK_DIR/cpack"
  local expected
  expected="tessvane_${VERSION}_$(dpkg --print-architecture).deb"
  [[ -f "$WORK_DIR/cpack/$expected" ]] || {
    ls "$WORK_DIR/cpack"
    fail "cpack wrote no $expected"
    finish
  }
  cp "$WORK_DIR/cpack/$expected" "$deb"
  dpkg-deb -x "$deb" "$root"
  finish
}

step_contents() {
  local listing files
  listing="$(dpkg-deb -c "$deb")"
  files="$(awk '{print $6}' <<<"$listing" | sed 's|^\./|/|')"
  local desktop="/usr/share/applications/$APP_ID.desktop"
  local metainfo="/usr/share/metainfo/$APP_ID.metainfo.xml"
  local required=(/usr/bin/tessvane /usr/bin/tessvane-batch
    /usr/share/tessvane/icon.ico /usr/share/tessvane/dashang.jpg /usr/share/tessvane/haoyou.jpg
    "$desktop" "$metainfo"
    /usr/share/man/man1/tessvane-batch.1 /usr/share/man/en/man1/tessvane-batch.1
    /usr/share/bash-completion/completions/tessvane-batch)
  for size in 16 24 32 48 64 128 256; do
    required+=("/usr/share/icons/hicolor/${size}x${size}/apps/tessvane.png")
  done
  for path in "${required[@]}"; do
    grep -qxF "$path" <<<"$files" || fail "the package lacks $path"
  done
  # Everything lives under /usr; nothing of the build or the tests comes along.
  while IFS= read -r path; do
    [[ "$path" == / || "$path" == /usr || "$path" == /usr/* ]] || fail "stray entry $path"
    [[ "$path" != *test* && "$path" != *sample* ]] || fail "a test or sample file: $path"
  done <<<"$files"
  for program in tessvane tessvane-batch; do
    grep -qE "^-rwxr-xr-x .* \./usr/bin/$program$" <<<"$listing" ||
      fail "$program is not executable"
    if readelf -S "$root/usr/bin/$program" | grep -q '\.debug_info'; then
      fail "$program keeps its debugging information"
    fi
  done
  # The menu entry starts an installed program and names an icon the package installs; the
  # metainfo launches that entry.
  local exec icon
  exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root$desktop")"
  icon="$(sed -n 's/^Icon=//p' "$root$desktop")"
  grep -qxF "/usr/bin/$exec" <<<"$files" || fail "Exec=$exec is not an installed program"
  [[ -n "$icon" ]] &&
    grep -qE "^/usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/$icon\.png$" <<<"$files" ||
    fail "Icon=$icon has no hicolor icon in the package"
  grep -qF "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$root$metainfo" ||
    fail "the metainfo does not launch $APP_ID.desktop"
  finish
}

# The package names of a relationship field: alternatives split, versions dropped.
package_names() {
  tr ',|' '\n\n' <<<"$1" | sed 's/(.*)//; s/:any//; s/[[:space:]]//g' | grep -v '^$' || true
}

known_package() {
  dpkg-query -W "$1" >/dev/null 2>&1 ||
    apt-cache policy "$1" 2>/dev/null | grep -q 'Candidate: [^(]'
}

step_fields() {
  expect_field() {
    local value
    value="$(dpkg-deb -f "$deb" "$1")"
    [[ "$value" == "$2" ]] || fail "$1 is '$value', not '$2'"
  }
  expect_field Package tessvane
  expect_field Version "$VERSION"
  expect_field Architecture "$(dpkg --print-architecture)"
  expect_field Homepage "$MAKER_URL"
  expect_field Section graphics
  [[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer is not 'Name <address>'"

  local depends
  depends="$(dpkg-deb -f "$deb" Depends)"
  echo "Depends: $depends"
  echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  # The libraries the programs link (found by dpkg-shlibdeps) and the fonts of the typesetter.
  for needed in libqt5core5a libqt5gui5 libqt5widgets5 libjpeg62-turbo libwebp7 zlib1g \
    libsqlite3-0 libuchardet0 libzip4 libfreetype6 libharfbuzz0b libjbig2dec0 libopenjp2-7 \
    libgumbo1 libmujs2 fontconfig fonts-noto-cjk qttranslations5-l10n; do
    package_names "$depends" | grep -qx "$needed" || fail "Depends lacks $needed"
  done
  package_names "$depends" | grep -q '^libicu' || fail "Depends lacks ICU"
  local recommends
  recommends="$(package_names "$(dpkg-deb -f "$deb" Recommends)")"
  for engine in chromium libreoffice-{writer,calc,impress}-nogui; do
    grep -qx "$engine" <<<"$recommends" || fail "Recommends lacks $engine"
  done
  for field in Depends Recommends Suggests; do
    while IFS= read -r name; do
      known_package "$name" || fail "$field names $name, which no package source knows"
    done < <(package_names "$(dpkg-deb -f "$deb" "$field")")
  done
  # apt resolves the whole set of relationships, versions included, on this system.
  apt-get install --simulate --no-install-recommends "$deb" >"$WORK_DIR/apt.log" 2>&1 || {
    cat "$WORK_DIR/apt.log"
    fail "apt cannot install the package"
  }
  finish
}

step_validators() {
  local desktop="$root/usr/share/applications/$APP_ID.desktop"
  local metainfo="$root/usr/share/metainfo/$APP_ID.metainfo.xml"
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $APP_ID.desktop"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses the metainfo"

  # "Open with" offers the program for every source it converts: each extension the program
  # accepts has, in the shared MIME database, a type the entry lists.
  local mime_types globs=/usr/share/mime/globs2
  mime_types=";$(sed -n 's/^MimeType=//p' "$desktop")"
  [[ -f "$globs" ]] || fail "no shared MIME database at $globs (shared-mime-info)"
  local extensions
  extensions="$(grep -oE '"\.[a-z0-9]+"' "$SOURCE_DIR/src/model/document_types.cpp" |
    tr -d '".' | sort -u)"
  [[ $(wc -l <<<"$extensions") -ge 20 ]] || fail "the extension list was not found"
  for ext in $extensions; do
    local found=0
    while IFS= read -r type; do
      [[ "$mime_types" == *";$type;"* ]] && found=1
    done < <(awk -F: -v glob="*.$ext" '$3 == glob {print $2}' "$globs")
    ((found)) || fail "no MIME type of .$ext in MimeType"
  done
  # and every listed type is one the database knows
  for type in $(tr ';' ' ' <<<"${mime_types#;}"); do
    [[ -f "/usr/share/mime/$type.xml" ]] || fail "unknown MIME type $type"
  done
  finish
}

step_programs() {
  local scratch="$WORK_DIR/run"
  rm -rf "$scratch"
  mkdir -p "$scratch/home" "$scratch/out" "$scratch/tmp"
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" TMPDIR="$scratch/tmp"
  export QT_QPA_PLATFORM=offscreen
  "$SAMPLE_EXE" "$scratch/sample.pdf" >/dev/null

  "$root/usr/bin/tessvane-batch" --output "$scratch/out" "$scratch/sample.pdf" \
    >"$scratch/batch.out" 2>"$scratch/batch.err" || {
    cat "$scratch/batch.err"
    fail "the installed tessvane-batch failed"
  }
  local state
  state="$(tail -n 1 "$scratch/batch.out")"
  grep -q '"success":1,"failed":0' <<<"$state" ||
    fail "the installed tessvane-batch did not convert the sample: $state"
  local image
  image="$(find "$scratch/out" -name '*.png' | head -n 1)"
  if [[ -z "$image" ]]; then
    fail "no image in the output folder"
  elif [[ "$(head -c 8 "$image" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]]; then
    fail "$image is not a PNG file"
  fi

  # The window, started from the installed tree, stays up; traced where the system allows it,
  # it reads its icon from the installed resource directory.
  local trace=()
  if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
    trace=(strace -f -e trace=openat -o "$scratch/window.trace")
  else
    echo "note: strace unavailable; the icon lookup is not traced"
  fi
  "${trace[@]}" "$root/usr/bin/tessvane" >"$scratch/window.log" 2>&1 &
  local window=$!
  local waited=0
  while ((waited < 20)) && kill -0 "$window" 2>/dev/null; do
    if ((${#trace[@]})) &&
      grep -qF "$root/usr/share/tessvane/icon.ico" "$scratch/window.trace" 2>/dev/null; then
      sleep 1 # let it finish starting
      break
    fi
    sleep 1
    waited=$((waited + 1))
  done
  if kill -0 "$window" 2>/dev/null; then
    # Under strace the window is strace's child; ending strace alone would leave it running.
    # Its process id starts the first line of the trace.
    local program=""
    if ((${#trace[@]})); then
      program="$(head -n 1 "$scratch/window.trace" | awk '{print $1}')"
    fi
    kill ${program:+"$program"} "$window" 2>/dev/null || true
    wait "$window" 2>/dev/null || true
  else
    cat "$scratch/window.log"
    fail "the installed window ended on its own"
  fi
  if ((${#trace[@]})); then
    grep -E "openat\(.*\"$root/usr/share/tessvane/icon.ico\", O_RDONLY.*= [0-9]+$" \
      "$scratch/window.trace" >/dev/null ||
      fail "the window did not read /usr/share/tessvane/icon.ico of its installed tree"
  fi
  finish
}

"step_$step"
