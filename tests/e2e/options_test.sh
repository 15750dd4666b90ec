#!/usr/bin/env bash
# The real game's options and settings in a real X server, as a player meets them: the
# settings file a first run writes, --window and --fullscreen, the window size kept after
# a resize, P and F12 in the window title, the screenshot F12 saves, a bad setting told on
# standard error, --nosound, --nomusic and the two volumes heard through SDL's disk audio
# driver.
#   options_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
# A screen bigger than the window the settings ask for. Without a window manager the
# game's full screen is its window covering the screen, 1600x1200.
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 1600x1200x24 "$out" "$@"
home=$out/home
mkdir -p "$home/config" "$home/data" "$home/runtime" "$home/pictures"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_RUNTIME_DIR=$home/runtime XDG_PICTURES_DIR=$home/pictures
export SDL_AUDIODRIVER=disk
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
settings=$home/config/daubrix/daubrix.conf
dash=$(printf '\xe2\x80\x94')

region_title=230x200+205+0  # the title's lettering and credit line, which stand still
pid=

# start NAME OPTIONS...: the game in the background, its output in NAME.* (its trace in
# NAME.trace, $trace)
start() {
    local name=$1
    shift
    trace=$out/$name.trace
    SDL_DISKAUDIOFILE=$out/$name.raw DAUBRIX_TRACE_FILE=$trace "$game" "$@" >"$out/$name.out" 2>"$out/$name.err" &
    pid=$!
    window=
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --classname daubrix 2>/dev/null | sed -n 1p)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "$name: the game ended at once: $(cat "$out/$name.err")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "$name: no window"
}
# stop: ends the game as the desktop does (SIGTERM is a close request) and checks it ended well.
stop() {
    kill -TERM "$pid"
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the game did not end on SIGTERM"
    wait "$pid"
    local code=$?
    pid=
    [ "$code" -eq 0 ] || fail "exit code $code"
}
size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
title() { xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
# wait_title TEXT SECONDS
wait_title() {
    local t
    for _ in $(seq 1 $(($2 * 10))); do
        t=$(title)
        [ "$t" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the title is \"$t\", not \"$1\""
}
# wait_size SIZE SECONDS: until the window has that size.
wait_size() {
    for _ in $(seq 1 $(($2 * 10))); do
        [ "$(size)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the window is $(size), not $1"
}
# wait_audio FILE SECONDS: until the disk audio holds that many seconds of sound (44.1 kHz,
# 16-bit stereo), for at most 20 s more.
wait_audio() {
    local bytes
    bytes=$(awk -v s="$2" 'BEGIN { printf "%d", s * 44100 * 4 }')
    for _ in $(seq 1 200); do
        [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$bytes" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended before $2 s of sound"
        sleep 0.1
    done
    fail "$1 holds less than $2 s of sound"
}
# The title screen up and taking input, and with sound on, its tune playing since about
# 7.7 s of sound, 10.5 s of sound written (the levels below are read from 9 to 10 s).
at_title() {
    wait_for_trace "$on_title" 30 "the title screen"
    [ -z "${1:-}" ] || wait_audio "$1" 10.5
}
# Root-mean-square level of the disk audio from second $2 to second $3 (44.1 kHz, 16-bit stereo).
level() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n trim "$2" "=$3" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
"$headless" --seed 1 --frames 460 --data-dir "$out/refdata" --shot 460:"$out/ref-title.png" \
    >/dev/null 2>"$out/ref.err" || fail "daubrix-headless could not draw the reference"

# 1. A first run in a window: the settings file appears with every default, the window
# has the size it names; P and F12 show in the title; a resize is kept at exit.
start first --window
for _ in $(seq 1 50); do [ -s "$settings" ] && break; sleep 0.1; done
[ -s "$settings" ] || fail "no settings file written on the first run"
for line in "fullscreen = true" "window_width = 1280" "window_height = 960" "scale = crisp" \
    "music_volume = 100" "effects_volume = 100" "player1_left = Left" "player1_right = Right" \
    "player2_left = Z" "player2_right = X" "player3_left = N" "player3_right = M" \
    "player4_left = Keypad 4, 4" "player4_right = Keypad 6, 6"; do
    grep -qxF "$line" "$settings" || fail "the first run's settings lack \"$line\""
done
cp "$settings" "$out/first-run.conf"
[ "$(size)" = "1280x960" ] || fail "--window gave a $(size) window, not 1280x960"
[ "$(title)" = "Daubrix" ] || fail "the title is \"$(title)\" at the start"
at_title "$out/first.raw"
xdotool key --window "$window" p
wait_title "Daubrix $dash paused" 2
# Paused, the game mixes nothing: the audio device is closed, so the disk driver's file
# stops growing (and starts again, new, when play goes on).
cp "$out/first.raw" "$out/first-before-pause.raw"
paused_size=$(stat -c %s "$out/first.raw")
sleep 1
[ "$(stat -c %s "$out/first.raw")" = "$paused_size" ] ||
    fail "paused, the game still mixed sound ($paused_size bytes, then $(stat -c %s "$out/first.raw"))"
xdotool key --window "$window" F12
shots=$home/pictures/Daubrix
for _ in $(seq 1 20); do [ -n "$(ls "$shots" 2>/dev/null)" ] && break; sleep 0.1; done
shot=$(find "$shots" -maxdepth 1 -type f -printf '%f\n' 2>/dev/null | sort | sed -n 1p)
[[ "$shot" =~ ^daubrix-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\.png$ ]] ||
    fail "F12 saved \"$shot\" in $shots"
wait_title "Daubrix $dash screenshot saved: $shot" 1
[ "$(identify -format %wx%h "$shots/$shot")" = "640x480" ] || fail "the screenshot is not 640x480"
d=$(region_distance "$shots/$shot" title)
above 0.08 "${d:-1}" || fail "the screenshot does not show the title screen (distance $d)"
wait_title "Daubrix $dash paused" 5  # the notice has gone, the game is still paused
xdotool key --window "$window" p
wait_title "Daubrix" 1
xdotool windowsize "$window" 1000 700
wait_size 1000x700 5
stop
diff <(grep -v '^window_' "$out/first-run.conf") <(grep -v '^window_' "$settings") >/dev/null ||
    fail "more than the window size changed in the settings file"
{ grep -qxF "window_width = 1000" "$settings" && grep -qxF "window_height = 700" "$settings"; } ||
    fail "the resized window was not kept: $(grep '^window_' "$settings" | tr '\n' ' ')"
music=$(level "$out/first-before-pause.raw" 9 10)
above "${music:-0}" 0.003 || fail "no music heard at the title (RMS $music)"

# 2. The kept size and the file's own choice: without options it is full screen, --window
# takes the kept size.
start second
wait_frames 30 10
[ "$(size)" = "1600x1200" ] || fail "full screen by default gave a $(size) window"
stop
start third --window
wait_frames 30 10
[ "$(size)" = "1000x700" ] || fail "the kept window size was not used ($(size))"
stop

# 3. A settings file that says window, with a bad value: the bad value is told with its
# line and ignored, --fullscreen wins for this run, and the file is left as it was.
sed -i 's/^fullscreen = true$/fullscreen = false/; s/^effects_volume = 100$/effects_volume = loud/' "$settings"
cp "$settings" "$out/edited.conf"
start fourth --fullscreen
wait_frames 30 10
[ "$(size)" = "1600x1200" ] || fail "--fullscreen gave a $(size) window"
stop
line=$(grep -n '^effects_volume' "$settings" | cut -d: -f1)
grep -qF "daubrix: $settings:$line: effects_volume = loud: not a whole number from 0 to 100; using 100" \
    "$out/fourth.err" || fail "the bad value was not told: $(cat "$out/fourth.err")"
cmp -s "$settings" "$out/edited.conf" || fail "the settings file changed"

# 4. --nosound opens no sound device at all; --nomusic plays the effects but no tune.
cp "$out/first-run.conf" "$settings"
start nosound --nosound
at_title
stop
[ ! -s "$out/nosound.raw" ] || fail "--nosound still wrote sound"
start nomusic --nomusic
at_title "$out/nomusic.raw"
stop
jingle=$(level "$out/nomusic.raw" 0 2)
above "${jingle:-0}" 0.003 || fail "--nomusic lost the sound effects (RMS $jingle)"
quiet=$(level "$out/nomusic.raw" 9 10)
above 0.0005 "${quiet:-1}" || fail "--nomusic still played a tune (RMS $quiet)"
grep -qv '^CRITICAL:' "$out/nomusic.err" && fail "--nomusic said: $(cat "$out/nomusic.err")"

# 5. The volumes: the effects at a quarter and the music at half, heard against the full
# levels of the runs above.
sed -i 's/^effects_volume = 100$/effects_volume = 25/; s/^music_volume = 100$/music_volume = 50/' "$settings"
start volumes
at_title "$out/volumes.raw"
stop
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
effects=$(ratio "$(level "$out/volumes.raw" 0 2)" "$jingle")
tune=$(ratio "$(level "$out/volumes.raw" 9 10)" "$music")
{ above "$effects" 0.2 && above 0.3 "$effects"; } || fail "effects_volume = 25 gave $effects of the full level"
{ above "$tune" 0.42 && above 0.58 "$tune"; } || fail "music_volume = 50 gave $tune of the full level"

echo "e2e options: passed (title screenshot distance $d, music RMS $music, jingle RMS $jingle, silence RMS $quiet," \
    "effects at 25: $effects, music at 50: $tune)"
