#!/usr/bin/env bash
# Formats every C/C++ file the repository holds in place with .clang-format (what
# tools/check_style.sh checks).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c' '*.hpp')
clang-format -i --style=file "${sources[@]}"
echo "format: ${#sources[@]} files formatted"
