#!/usr/bin/env bash
# The code checks its own style: every C/C++ file the repository holds against .clang-format
# (tools/format.sh applies it), and every shell script through shellcheck (.shellcheckrc).
# Fails listing what differs; run by .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in clang-format shellcheck; do
    command -v "$tool" >/dev/null || { echo "style: $tool is missing (tools/deps.sh --test installs it)" >&2; exit 1; }
done
status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c' '*.hpp')
if ! clang-format --dry-run -Werror --style=file "${sources[@]}"; then
    echo "style: the files above differ from .clang-format (tools/format.sh formats them)" >&2
    status=1
fi
# Every shell script: those named *.sh and those whose first line runs a shell.
mapfile -t scripts < <(git ls-files | while read -r f; do
    [ -f "$f" ] || continue
    case $f in
        *.sh) echo "$f" ;;
        *) first=
            IFS= read -r first <"$f" 2>/dev/null || true
            if [[ $first =~ ^#!.*(/|env\ )(ba)?sh( |$) ]]; then echo "$f"; fi ;;
    esac
done)
if ! shellcheck "${scripts[@]}"; then
    echo "style: shellcheck has warnings on the scripts above" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "style: ${#sources[@]} C/C++ files formatted, ${#scripts[@]} shell scripts clean"
exit "$status"
