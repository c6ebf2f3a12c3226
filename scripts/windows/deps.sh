# The Windows dependency set: fetched, built, packed and unpacked. Sourced by scripts/windows.sh.
#
# Layout under $cache (default ~/.cache/tessvane-windows):
#   sets/<hash>/        a finished set, ready for the build; <hash> names the recipes that made it
#   work/prefix/        where recipes install while a set is being built
#   work/stamps/        one file per recipe built, named by the hash of its text
#   work/logs/          one log per recipe
#   sources/            Debian's source packages as fetched, and unpacked
# A set found as ../shared/windows-deps/<hash>.tar.xz is unpacked instead of built.

deps_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=recipes.sh
source "$deps_dir/recipes.sh"

toolchain_file="$root/packaging/windows/toolchain.cmake"
work_root="$cache/work"
shared_sets="$(cd "$root/.." && pwd)/shared/windows-deps"

# The hash of everything that decides what a set holds: the recipes, this file, the toolchain
# file and the cross compiler's version.
deps_hash() {
  {
    cat "$deps_dir/recipes.sh" "$deps_dir/deps.sh" "$toolchain_file"
    x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -n 1
  } | sha256sum | cut -c1-16
}

set_dir() { echo "$cache/sets/$(deps_hash)"; }

# Rewrites the absolute prefix a set was built or unpacked under to where it lies now.
relocate_set() {
  local dir="$1" old
  old="$(cat "$dir/.prefix")"
  [[ "$old" == "$dir" ]] && return
  grep -rlIF --null "$old" "$dir" | xargs -0r sed -i "s|$old|$dir|g"
  echo "$dir" >"$dir/.prefix"
}

# Prints the folder of a finished set, unpacking a shared one when found; fails quietly when
# neither is there.
find_set() {
  local dir archive
  dir="$(set_dir)"
  if [[ -f "$dir/.complete" ]]; then
    echo "$dir"
    return 0
  fi
  archive="$shared_sets/$(deps_hash).tar.xz"
  if [[ -f "$archive" ]]; then
    rm -rf "$dir.partial"
    mkdir -p "$dir.partial"
    tar -C "$dir.partial" -xJf "$archive"
    rm -rf "$dir"
    mv "$dir.partial" "$dir"
    relocate_set "$dir"
    echo "$dir"
    return 0
  fi
  return 1
}

# Why there is no set, in one line.
missing_set_reason() {
  echo "no Windows dependency set $(deps_hash) in $cache/sets or $shared_sets" \
    "(make it with: scripts/windows.sh deps)"
}

# apt run against a private list of Debian's source packages, made from the machine's own
# package sources, so that the system's lists stay as they are.
apt_sources() {
  local apt_dir="$cache/apt" system="/etc/apt/sources.list.d/debian.sources"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  if [[ ! -f "$system" ]]; then
    echo "windows: $system not found: cannot name Debian's source packages" >&2
    return 1
  fi
  sed 's/^Types: deb$/Types: deb deb-src/' "$system" >"$apt_dir/parts/debian-src.sources"
  # gumbo-parser's bookworm source is gone from the archive; the next release's is there.
  {
    echo "Types: deb-src"
    grep -m1 '^URIs:' "$system"
    echo "Suites: trixie"
    echo "Components: main"
    grep -m1 '^Signed-By:' "$system"
  } >"$apt_dir/parts/next-src.sources"
  cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_dir/parts";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
Debug::NoLocking "1";
APT::Sandbox::User "root";
CONF
  export APT_CONFIG="$apt_dir/apt.conf"
  apt-get update -qq
}

# Fetches and unpacks a source package; prints the unpacked folder.
fetch_source() {
  local package="$1" version="$2" upstream dir
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  dir="$cache/sources/${package}-${version//:/_}"
  if [[ ! -f "$dir/.unpacked" ]]; then
    mkdir -p "$cache/sources/download"
    (cd "$cache/sources/download" &&
      apt-get source --download-only "$package=$version" >&2) || true
    rm -rf "$dir"
    local dsc="$cache/sources/download/${package}_${version#*:}.dsc"
    if [[ -f "$dsc" ]] && dpkg-source --no-check -x "$dsc" "$dir" >&2; then
      :
    else
      # The Debian part is missing from the archive: the upstream source alone.
      local orig
      orig="$(ls "$cache/sources/download/${package}_${upstream}".orig.tar.* 2>/dev/null | head -n 1)"
      if [[ -z "$orig" ]]; then
        echo "windows: could not fetch the source of $package $version" >&2
        return 1
      fi
      mkdir -p "$dir"
      tar -C "$dir" --strip-components=1 -xf "$orig"
    fi
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# The MinGW compilers with POSIX threads under their plain names, for build systems that take
# a prefix (Qt's CROSS_COMPILE, autotools' --host).
make_tool_links() {
  mkdir -p "$work_root/bin"
  local tool
  for tool in gcc g++; do
    ln -sf "$(command -v "x86_64-w64-mingw32-$tool-posix")" "$work_root/bin/x86_64-w64-mingw32-$tool"
  done
}

recipe_hash() {
  local name="$1" line
  for line in "${deps_packages[@]}"; do
    if [[ "${line%% *}" == "$name" ]]; then echo "$line"; fi
  done | cat - <(declare -f cmake_cross "recipe_$name") <(x86_64-w64-mingw32-g++-posix --version | head -n 1) |
    sha256sum | cut -c1-16
}

build_recipe() {
  local name="$1" package="$2" version="$3" stamp log started
  stamp="$work_root/stamps/$name.$(recipe_hash "$name")"
  [[ -f "$stamp" ]] && return 0
  log="$work_root/logs/$name.log"
  echo "windows deps: building $name ($package $version); log: $log"
  started=$SECONDS
  local src work
  src="$(fetch_source "$package" "$version")"
  work="$work_root/build/$name"
  rm -rf "$work"
  mkdir -p "$work" "$work_root/logs" "$work_root/stamps"
  # A process of its own, so that a failing command ends the recipe.
  if ! prefix="$prefix" src="$src" jobs="$jobs" toolchain_file="$toolchain_file" \
    bash -c 'set -euxo pipefail; source "$1"; cd "$2"; "recipe_$3"' _ "$deps_dir/recipes.sh" \
    "$work" "$name" >"$log" 2>&1; then
    echo "windows deps: $name failed; the end of its log:" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
  rm -f "$work_root/stamps/$name".*
  touch "$stamp"
  rm -rf "$work"
  echo "windows deps: $name built in $((SECONDS - started)) s"
}

# deps [--only NAME...] [--pack FILE]
deps_command() {
  local pack="" only=()
  while (($#)); do
    case "$1" in
      --pack) pack="$2"; shift 2 ;;
      --only) only+=("$2"); shift 2 ;;
      *) echo "windows deps: unknown argument $1" >&2; return 2 ;;
    esac
  done
  local dir
  if ((${#only[@]} == 0)) && dir="$(find_set)"; then
    echo "windows deps: set ready in $dir"
  else
    prefix="$work_root/prefix"
    jobs="$(nproc)"
    export PATH="$work_root/bin:$PATH"
    make_tool_links
    apt_sources
    mkdir -p "$prefix"
    local line name package version
    for line in "${deps_packages[@]}"; do
      read -r name package version <<<"$line"
      if ((${#only[@]})) && [[ " ${only[*]} " != *" $name "* ]]; then
        continue
      fi
      build_recipe "$name" "$package" "$version"
    done
    ((${#only[@]})) && return 0
    dir="$(set_dir)"
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    cp -a "$prefix" "$dir"
    echo "$prefix" >"$dir/.prefix"
    relocate_set "$dir"
    touch "$dir/.complete"
    echo "windows deps: set ready in $dir ($(du -sh "$dir" | cut -f1))"
  fi
  if [[ -n "$pack" ]]; then
    local started=$SECONDS
    tar -C "$dir" --exclude=.complete -cf - . | xz -T0 -6 >"$pack"
    echo "windows deps: packed into $pack ($(du -h "$pack" | cut -f1)) in $((SECONDS - started)) s"
  fi
}
