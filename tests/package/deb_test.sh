#!/usr/bin/env bash
# The Debian package as a player's machine gets it: installed with apt (its dependencies
# with it), its files where the desktop and man look for them, the installed game started
# in Xvfb until it shows the title with its tune playing, then removed again, leaving
# nothing behind. Needs root (CI runs it); the package comes from tools/deb.sh.
#   deb_test.sh PACKAGE.deb DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
deb=$(realpath "$1")
headless=$2
out=$3
if [ -z "${DEB_INNER:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "package: needs root to install the package" >&2; exit 1; }
    rm -rf "$out"
    mkdir -p "$out"
    exec env DEB_INNER=1 "$(dirname "$0")/../../tools/in_xvfb.sh" 640x480x24 "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
. "$(dirname "$0")/../e2e/e2e_lib.sh"
region_title=230x200+205+0  # the lettering and credit line, which stand still
pid=
installed=
# A failure never leaves the package installed.
fail() {
    echo "package: $*" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$installed" ] && apt-get remove --purge -y -qq daubrix >/dev/null 2>&1
    exit 1
}

dpkg -s daubrix >/dev/null 2>&1 && fail "daubrix is installed already; remove it first"
apt-get install -y -qq "$deb" >"$out/install.log" 2>&1 || fail "apt could not install $deb: $(tail -5 "$out/install.log")"
installed=1
for file in /usr/games/daubrix /usr/share/daubrix/Music01.mid /usr/share/daubrix/Music02.mid \
    /usr/share/daubrix/Music03.mid /usr/share/applications/io.github.kovrin.Daubrix.desktop \
    /usr/share/metainfo/io.github.kovrin.Daubrix.metainfo.xml /usr/share/icons/hicolor/256x256/apps/daubrix.png \
    /usr/share/man/man6/daubrix.6.gz /usr/share/doc/daubrix/copyright /usr/share/daubrix/screenshots/battle.png \
    /usr/games/daubrix-hub /usr/share/man/man6/daubrix-hub.6.gz /lib/systemd/system/daubrix-hub.service; do
    [ -s "$file" ] || fail "the package put no $file in place"
done
[ "$(man -w daubrix 2>/dev/null)" = "/usr/share/man/man6/daubrix.6.gz" ] || fail "man does not find daubrix(6)"
gzip -dc /usr/share/man/man6/daubrix.6.gz | grep -qxF '.I /usr/share/daubrix/' || fail "the man page's FILES does not name /usr/share/daubrix/"
desktop-file-validate /usr/share/applications/io.github.kovrin.Daubrix.desktop || fail "the installed desktop entry is invalid"
appstreamcli validate --pedantic --no-net /usr/share/metainfo/io.github.kovrin.Daubrix.metainfo.xml >"$out/appstream.txt" 2>&1 ||
    fail "the installed metainfo is invalid: $(cat "$out/appstream.txt")"
[[ $(/usr/games/daubrix --version) == "daubrix "* ]] || fail "the installed game has no --version"
grep -qxF 'ExecStart=/usr/games/daubrix-hub --listen 0.0.0.0:7777' /lib/systemd/system/daubrix-hub.service ||
    fail "the hub's service does not start /usr/games/daubrix-hub"
/usr/games/daubrix-hub --help | grep -q -- --listen || fail "the installed hub has no --help"

# The installed game, from its own place, with the soundfont the package pulled in.
mkdir -p "$out/home/config" "$out/home/data" "$out/home/run"
chmod 700 "$out/home/run"
"$headless" --seed 1 --frames 460 --data-dir "$out/refdata" --shot 460:"$out/ref-title.png" >/dev/null 2>&1 ||
    fail "daubrix-headless could not draw the reference"
HOME=$out/home XDG_CONFIG_HOME=$out/home/config XDG_DATA_HOME=$out/home/data XDG_RUNTIME_DIR=$out/home/run \
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/audio.raw \
    /usr/games/daubrix >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
wait_for title title 20
sleep 2
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the installed game ended with $code"
grep -qv '^CRITICAL:' "$out/stderr.txt" && fail "the installed game said: $(cat "$out/stderr.txt")"
bytes=$(stat -c %s "$out/audio.raw")
# The last second: the title's tune, played from /usr/share/daubrix through the soundfont.
level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$out/audio.raw" -n trim "$(((bytes / 176400) - 1))" 1 stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}')
above "${level:-0}" 0.003 || fail "no tune heard at the title (RMS $level)"

apt-get remove --purge -y -qq daubrix >"$out/remove.log" 2>&1 || fail "apt could not remove daubrix"
installed=
dpkg -s daubrix >/dev/null 2>&1 && fail "daubrix is still installed"
for file in /usr/games/daubrix /usr/share/daubrix /usr/share/doc/daubrix /usr/share/man/man6/daubrix.6.gz \
    /usr/share/applications/io.github.kovrin.Daubrix.desktop /usr/games/daubrix-hub /lib/systemd/system/daubrix-hub.service; do
    [ -e "$file" ] && fail "$file is left after removing the package"
done
echo "package: passed (installed, the title shown, tune RMS $level, removed)"
