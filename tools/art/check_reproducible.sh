#!/bin/sh
# Regenerate all assets into a temporary folder and compare them with the
# committed ones; exits non-zero if any file differs or is missing.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
assets="$here/../../assets"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
DAUBRIX_ASSETS_OUT="$tmp" DAUBRIX_NO_SHEET=1 /usr/bin/python3 "$here/make_all.py" >/dev/null
if diff -r "$assets" "$tmp" >/dev/null; then
    echo "assets reproduce exactly"
else
    diff -rq "$assets" "$tmp" || true
    echo "assets differ from what the generators make" >&2
    exit 1
fi
