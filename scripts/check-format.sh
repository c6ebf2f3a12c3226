#!/usr/bin/env bash
# Fails when a C++ source or header under src, tests or bench differs from what clang-format
# (with the repository's .clang-format) makes of it. Fix with:
#   find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files are formatted"
