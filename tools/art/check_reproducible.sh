#!/bin/sh
# Regenerate all assets and the contact sheet into a temporary folder and
# compare them with the committed ones; exits non-zero if anything differs.
set -e
here="$(cd "$(dirname "$0")" && pwd)"
assets="$here/../../assets"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/assets"
# the resource script keeps the names the game's code knows each resource by: the
# generators take them from the script as it stands
cp "$assets/daubrix.rc" "$tmp/assets/daubrix.rc"
DAUBRIX_ASSETS_OUT="$tmp/assets" DAUBRIX_GEN_OUT="$tmp" DAUBRIX_SHEET_OUT="$tmp/contact_sheet.png" \
    /usr/bin/python3 "$here/make_all.py" >/dev/null
status=0
diff -rq "$assets" "$tmp/assets" || status=1
cmp -s "$here/../../gfx/colour_blind_palette.h" "$tmp/gfx/colour_blind_palette.h" || { echo "gfx/colour_blind_palette.h differs"; status=1; }
cmp -s "$here/contact_sheet.png" "$tmp/contact_sheet.png" || { echo "contact_sheet.png differs"; status=1; }
if [ $status -eq 0 ]; then
    echo "assets reproduce exactly"
else
    echo "assets differ from what the generators make" >&2
fi
exit $status
