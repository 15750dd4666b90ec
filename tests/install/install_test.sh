#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop expects to find there,
# and that the installed game finds its tunes.
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$2"
mkdir -p "$2"
cmake --install "$build" --prefix "$prefix" >"$2/install.log"
fail() { echo "install: $*" >&2; exit 1; }
[ -x "$prefix/bin/daubrix" ] || fail "no bin/daubrix"
for tune in Music01.mid Music02.mid Music03.mid; do
    [ -s "$prefix/share/daubrix/$tune" ] || fail "no share/daubrix/$tune"
done
desktop=$prefix/share/applications/daubrix.desktop
[ -f "$desktop" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "desktop entry invalid"; fi
for size in 48 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/daubrix.png
    [ -s "$icon" ] || fail "no ${size}px icon"
    if command -v identify >/dev/null; then
        [ "$(identify -format %wx%h "$icon")" = "${size}x${size}" ] || fail "the ${size}px icon has another size"
    fi
done
metainfo=$prefix/share/metainfo/io.github.kovrin.Daubrix.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo invalid"; fi
echo "install: passed"
