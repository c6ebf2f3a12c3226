#!/usr/bin/env bash
# Windows syntax check of the engine's portable sources with the mingw-w64 cross compiler.
#
# Compiles (syntax only) every .cpp under src/platform (the win/ files, and the posix/ ones,
# which are empty under _WIN32) and the src/base, src/model, src/render, src/store, src/prepare and src/batch files that need
# none of the third-party libraries missing from the mingw tree (Qt, MuPDF, SQLite, zlib,
# libjpeg, libwebp, libdeflate, nlohmann/json, ICU, uchardet, libzip, libxml2). Such files are found by
# following their "..." includes through the project headers and are listed as skipped.
#
# Optional developer check: without x86_64-w64-mingw32-g++-posix it says so and exits 0.
# Install it on Debian with: apt-get install -y --no-install-recommends g++-mingw-w64-x86-64
set -uo pipefail

compiler="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1

if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "check-windows: $compiler not found; Windows syntax check skipped."
    echo "  (apt-get install -y --no-install-recommends g++-mingw-w64-x86-64)"
    exit 0
fi

flags=(-std=c++20 -fsyntax-only -D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE -Isrc
       -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
       -Woverloaded-virtual -Wformat=2 -Werror
       # a build setting in CMake; any text does for a syntax check
       '-DTESSVANE_WORD_PLACEHOLDER_PASSWORD="placeholder"')

# <...> headers that the mingw tree does not have.
unavailable='^(Q[A-Z][A-Za-z]*|Qt[A-Za-z]*/.*|mupdf/.*|sqlite3\.h|zlib\.h|libdeflate\.h|jpeglib\.h|jerror\.h|webp/.*|nlohmann/.*|unicode/.*|uchardet.*|zip\.h|libxml/.*)$'

declare -A verdict # file -> "" when usable, else the first unavailable header found
declare -A visiting

# Sets verdict[$1] by following its project includes.
examine() {
    local file="$1" line name target found=""
    [[ -n "${verdict[$file]+x}" ]] && return
    if [[ -n "${visiting[$file]+x}" ]]; then
        return # include cycle; #pragma once makes it harmless
    fi
    visiting[$file]=1
    while IFS= read -r line; do
        if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
            name="${BASH_REMATCH[1]}"
            if [[ "$name" =~ $unavailable ]]; then
                found="<$name>"
                break
            fi
        elif [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            name="${BASH_REMATCH[1]}"
            target=""
            if [[ -f "src/$name" ]]; then
                target="src/$name"
            elif [[ -f "$(dirname "$file")/$name" ]]; then
                target="$(dirname "$file")/$name"
            fi
            [[ -z "$target" ]] && continue
            examine "$target"
            if [[ -n "${verdict[$target]}" ]]; then
                found="${verdict[$target]} via $name"
                break
            fi
        fi
    done <"$file"
    unset "visiting[$file]"
    verdict[$file]="$found"
}

mapfile -t platform_files < <(find src/platform -name '*.cpp' | sort)
mapfile -t engine_files < <(find src/base src/model src/render src/store src/prepare src/batch -maxdepth 1 -name '*.cpp' 2>/dev/null | sort)

checked=()
skipped=()
failed=()

for file in "${platform_files[@]}" "${engine_files[@]}"; do
    if [[ "$file" != src/platform/win/* && "$file" != src/platform/posix/* ]]; then
        examine "$file"
        if [[ -n "${verdict[$file]}" ]]; then
            skipped+=("$file: ${verdict[$file]}")
            continue
        fi
    fi
    if "$compiler" "${flags[@]}" "$file"; then
        checked+=("$file")
    else
        failed+=("$file")
    fi
done

echo "check-windows: $compiler ${flags[*]}"
echo "Checked (${#checked[@]}):"
printf '  %s\n' "${checked[@]}"
echo "Skipped, needs a library missing for mingw (${#skipped[@]}):"
((${#skipped[@]})) && printf '  %s\n' "${skipped[@]}"
if ((${#failed[@]})); then
    echo "FAILED (${#failed[@]}):"
    printf '  %s\n' "${failed[@]}"
    exit 1
fi
echo "check-windows: all ${#checked[@]} files passed."
