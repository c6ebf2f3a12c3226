# The programs for Windows, built with the MinGW-w64 cross compiler against the dependency set.
# Sourced by scripts/windows.sh.

# The Debian packages the Windows steps need on the build machine.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
                  qttools5-dev-tools)

install_windows_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# build: tessvane.exe, tessvane-batch.exe and tessvane-sample.exe into build-windows/. The
# resource files are drawn by the native build's tool (scripts/setup.sh makes build/).
build_step() {
  local set
  if ! set="$(find_set)"; then
    missing_set_reason >&2
    return 1
  fi
  install_windows_packages "${windows_packages[@]}"
  cmake --build "$root/build" --target tessvane-resources
  TESSVANE_WINDOWS_DEPS="$set" cmake --preset windows -S "$root" \
    -DTESSVANE_HOST_RESOURCES="$root/build/tessvane-resources"
  cmake --build "$root/build-windows" -j "$(nproc)"
}
