#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop expects to find there
# (the desktop entry and metainfo named after the app id and valid, the icons, the man
# page, the licence, the screenshots), that the installed game finds its tunes, and that
# the uninstall target takes it all away again, with the folders it made and none that were
# there before. All in the README's order: the game's own target built (as tools/play.sh
# builds it), then installed, then uninstalled.
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$2"
mkdir -p "$2"
fail() { echo "install: $*" >&2; exit 1; }
# need COMMAND...: the checks below use these; a machine without them fails, it does not
# skip them (tools/deps.sh --test installs them).
for tool in desktop-file-validate identify appstreamcli gzip; do
    command -v "$tool" >/dev/null || fail "$tool is missing: tools/deps.sh --test installs it"
done
# What the game's target alone must build for the install: the changelog and the screenshots
# (removed first, as a build of the game alone would not have them; the man page is finished
# by the install itself).
rm -f "$build/packaging/changelog.gz" "$build"/packaging/screenshots/*.png
cmake --build "$build" --target daubrix >"$2/build.log" 2>&1 || fail "the game's target did not build: $(cat "$2/build.log")"
# A folder the install fills that was there before, with a file of someone else's in it.
other=$prefix/share/icons/hicolor/48x48/apps/other.png
mkdir -p "$(dirname "$other")"
echo "not ours" >"$other"
cmake --install "$build" --prefix "$prefix" >"$2/install.log" 2>&1 || fail "the install failed: $(cat "$2/install.log")"
[ -x "$prefix/bin/daubrix" ] || fail "no bin/daubrix"
for tune in Music01.mid Music02.mid Music03.mid; do
    [ -s "$prefix/share/daubrix/$tune" ] || fail "no share/daubrix/$tune"
done
desktop=$prefix/share/applications/io.github.kovrin.Daubrix.desktop
[ -f "$desktop" ] || fail "no desktop entry named after the app id"
desktop-file-validate "$desktop" || fail "desktop entry invalid"
for size in 48 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/daubrix.png
    [ -s "$icon" ] || fail "no ${size}px icon"
    [ "$(identify -format %wx%h "$icon")" = "${size}x${size}" ] || fail "the ${size}px icon has another size"
done
metainfo=$prefix/share/metainfo/io.github.kovrin.Daubrix.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not say MIT"
# No error and no warning; the pedantic remarks (an upper-case letter in the id) are shown.
appstreamcli validate --pedantic --no-net "$metainfo" >"$2/appstream.txt" 2>&1 || fail "metainfo invalid: $(cat "$2/appstream.txt")"
grep -qE '^[EW]: ' "$2/appstream.txt" && fail "metainfo warnings: $(cat "$2/appstream.txt")"
for shot in title setup battle; do
    png=$prefix/share/daubrix/screenshots/$shot.png
    [ -s "$png" ] || fail "no screenshot $shot.png"
    grep -q "screenshots/$shot.png</image>" "$metainfo" || fail "the metainfo does not show $shot.png"
    [ "$(identify -format %wx%h "$png")" = "640x480" ] || fail "$shot.png is not 640x480"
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
grep -q '@' <<<"$page" && fail "the man page keeps a placeholder: $(grep -m 1 '@' <<<"$page")"
[ -s "$prefix/share/doc/daubrix/copyright" ] || fail "no copyright file"
grep -q '^License: MIT' "$prefix/share/doc/daubrix/copyright" || fail "the copyright file does not say MIT"

# The hub, its page and its system service, which starts the hub of this install.
[ -x "$prefix/bin/daubrix-hub" ] || fail "no bin/daubrix-hub"
[ -s "$prefix/share/man/man6/daubrix-hub.6.gz" ] || fail "no man page for the hub"
unit=$prefix/lib/systemd/system/daubrix-hub.service
[ -s "$unit" ] || fail "no lib/systemd/system/daubrix-hub.service"
grep -qxF "ExecStart=$prefix/bin/daubrix-hub --listen 0.0.0.0:7777" "$unit" || fail "the hub's service does not start $prefix/bin/daubrix-hub"
grep -qxF 'DynamicUser=yes' "$unit" || fail "the hub's service runs as a user of the system's"

version=$("$prefix/bin/daubrix" --version)
[[ $version == "daubrix "* ]] || fail "the installed game has no --version"

# The uninstall target removes every file the install listed and every folder it made that
# is left empty; the folder that was there before stays, with the file that is not ours.
cmake --build "$build" --target uninstall >"$2/uninstall.log" 2>&1 || fail "the uninstall target failed: $(cat "$2/uninstall.log")"
[ -f "$other" ] || fail "the uninstall removed a file it did not install"
left=$(find "$prefix" -mindepth 1 ! -path "$other" | sort)
expected=$(for d in share share/icons share/icons/hicolor share/icons/hicolor/48x48 share/icons/hicolor/48x48/apps; do
    echo "$prefix/$d"; done | sort)
[ "$left" = "$expected" ] || fail "left after uninstall: $(comm -23 <(echo "$left") <(echo "$expected") | tr '\n' ' ')"
echo "install: passed"
