#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop expects to find there
# (the desktop entry and metainfo named after the app id and valid, the icons, the man
# page, the licence, the screenshots), that the installed game finds its tunes, and that
# the uninstall target takes it all away again.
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
desktop=$prefix/share/applications/io.github.kovrin.Daubrix.desktop
[ -f "$desktop" ] || fail "no desktop entry named after the app id"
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
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not say MIT"
if command -v appstreamcli >/dev/null; then
    # No error and no warning; the pedantic remarks (an upper-case letter in the id) are shown.
    appstreamcli validate --pedantic --no-net "$metainfo" >"$2/appstream.txt" 2>&1 || fail "metainfo invalid: $(cat "$2/appstream.txt")"
    grep -qE '^[EW]: ' "$2/appstream.txt" && fail "metainfo warnings: $(cat "$2/appstream.txt")"
fi
for shot in title setup battle; do
    png=$prefix/share/daubrix/screenshots/$shot.png
    [ -s "$png" ] || fail "no screenshot $shot.png"
    grep -q "screenshots/$shot.png</image>" "$metainfo" || fail "the metainfo does not show $shot.png"
    if command -v identify >/dev/null; then
        [ "$(identify -format %wx%h "$png")" = "640x480" ] || fail "$shot.png is not 640x480"
    fi
done
man=$prefix/share/man/man6/daubrix.6.gz
[ -s "$man" ] || fail "no man page"
# Read once: grep -q ending a pipe early would fail gzip with SIGPIPE under pipefail.
page=$(gzip -dc "$man" | sed 's/\\-/-/g')
grep -q '^\.TH DAUBRIX 6' <<<"$page" || fail "the man page is not daubrix(6)"
for word in --fullscreen --window --nosound --nomusic --help --version F12 SDL_SOUNDFONTS XDG_CONFIG_HOME \
    XDG_PICTURES_DIR daubrix.conf scale music_volume player4_right; do
    grep -qF -- "$word" <<<"$page" || fail "the man page does not mention $word"
done
# FILES names the tunes' folder where this install put them.
grep -qxF ".I $prefix/share/daubrix/" <<<"$page" || fail "the man page's FILES does not name $prefix/share/daubrix/"
grep -q '@' <<<"$page" && fail "the man page keeps a placeholder: $(grep '@' <<<"$page" | head -1)"
[ -s "$prefix/share/doc/daubrix/copyright" ] || fail "no copyright file"
grep -q '^License: MIT' "$prefix/share/doc/daubrix/copyright" || fail "the copyright file does not say MIT"

"$prefix/bin/daubrix" --version | grep -q '^daubrix ' || fail "the installed game has no --version"

# The uninstall target removes every file the install listed, and the game's own folders.
cmake --build "$build" --target uninstall >"$2/uninstall.log" || fail "the uninstall target failed"
left=$(find "$prefix" -type f | head -5)
[ -z "$left" ] || fail "left after uninstall: $left"
[ -e "$prefix/share/daubrix" ] && fail "share/daubrix is left after uninstall"
[ -d "$prefix/share/icons" ] || fail "uninstall removed shared folders (share/icons) as well"
echo "install: passed"
