#!/usr/bin/env bash
# Starts the real game in Xvfb, looks at the logo and the title, walks to the setup screen
# and back, leaves through EXIT, and checks the exit code, the sound it played and the
# ranking file it wrote. Screenshots stay in the output folder for a look on failure.
set -uo pipefail
game=$1
out=$2
rm -rf "$out"
mkdir -p "$out/data" "$out/runtime"
chmod 700 "$out/runtime"
if [ -z "${E2E_INNER:-}" ]; then
    # A 640x480 screen: without a window manager larger screens draw the frame wrongly.
    exec env E2E_INNER=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi

export XDG_DATA_HOME=$out/data XDG_RUNTIME_DIR=$out/runtime
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/audio.raw
# In a sanitizer build, the desktop libraries (D-Bus, X11) keep allocations to the end that
# leak detection would report; the game's own allocations are checked by the headless tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail() { echo "e2e: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
shot() { import -window root "$out/$1.png" 2>/dev/null || fail "no screenshot $1"; }
mean() { convert "$out/$1.png" -colorspace gray -format "%[fx:mean]" info:; }
share_of() { # share of pixels within 8% of the colour $2
    convert "$out/$1.png" -fuzz 8% -fill black +opaque "$2" -fill white -opaque "$2" \
        -colorspace gray -format "%[fx:mean]" info:
}
key() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.3; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
sleep 3.5
kill -0 "$pid" 2>/dev/null || fail "the game ended at once: $(cat "$out/stderr.txt")"
shot logo
# The logo stands on white.
white=$(share_of logo white)
above "$white" 0.6 || fail "the logo screen is not white enough ($white)"

sleep 9
shot title1
sleep 1
shot title2
t1=$(mean title1)
above "$t1" 0.15 || fail "the title is black ($t1)"
white=$(share_of title1 white)
above 0.5 "$white" || fail "the title still looks like the logo ($white white)"
compare -metric AE "$out/title1.png" "$out/title2.png" null: 2>"$out/title-diff.txt"
above "$(cat "$out/title-diff.txt")" 1000 || fail "the title screen does not move"

sleep 8   # the characters finish rising
key Return             # BATTLE MODE
sleep 1.5
shot setup
compare -metric AE "$out/title2.png" "$out/setup.png" null: 2>"$out/setup-diff.txt"
above "$(cat "$out/setup-diff.txt")" 20000 || fail "Return on the title did not open the setup screen"
key Escape             # back to the title
sleep 1.5
key Up                 # BATTLE MODE -> EXIT
key Return
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "EXIT did not end the game"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"

[ -s "$out/audio.raw" ] || fail "no audio written"
level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$out/audio.raw" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
above "${level:-0}" 0.001 || fail "the audio is silent (RMS $level)"
[ -s "$out/data/daubrix/registry.reg" ] || fail "no ranking file"
grep -q '"Rank010"=' "$out/data/daubrix/registry.reg" || fail "the ranking file lacks its rows"
echo "e2e: passed (logo white $white, title mean $t1, audio RMS $level)"
