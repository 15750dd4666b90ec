#!/usr/bin/env bash
# The real game ended from outside, in Xvfb with SDL's dummy audio and scratch data and
# runtime folders. Hang-up, terminate and interrupt end it through the normal shut-down
# (result 0, the ranking file written at exit), also while it is paused and asleep in its
# wait for events; a file-size signal does not kill it; a second copy with a runtime folder
# of its own but the same data folder ends at once; a save that fails at exit is said in
# the message box, and the game ends when the box is closed; a display that goes away ends
# the game as the X library ends it.
#   signals_test.sh DAUBRIX OUT_DIR
set -uo pipefail
game=$1
out=$2
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

pids=()
fail() {
    echo "signals: $*" >&2
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    exit 1
}

# start NAME DATA RUNTIME: the game on those folders, in the background ($pid, its trace in
# $trace); returns once its window is on the screen and it has run half a second.
start() {
    local name=$1 data=$2 runtime=$3
    [ -e "$data" ] || mkdir -p "$data"
    mkdir -p "$runtime"
    chmod 700 "$runtime"
    trace=$out/$name.trace
    XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$runtime DAUBRIX_TRACE_FILE=$trace "$game" \
        >"$out/$name.out" 2>"$out/$name.err" &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || fail "$name: the game ended at start: $(cat "$out/$name.err")"
        window=$(xdotool search --onlyvisible --name '^Daubrix$' 2>/dev/null | sed -n 1p)
        [ -n "$window" ] && break
        sleep 0.1
    done
    wait_for_frame 30 10
}

# ends_within PID SECONDS: true when the process has ended by then.
ends_within() {
    for _ in $(seq 1 $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Each signal that asks the game to end, one of them while the game is paused.
for case in HUP TERM INT TERM-paused; do
    sig=${case%-paused}
    start "$case" "$out/$case/data" "$out/$case/runtime"
    if [ "$case" != "$sig" ]; then
        xdotool key p
        # A paused game runs no frames (so writes no trace line): its window title says it.
        paused=
        for _ in $(seq 1 50); do
            [[ $(xprop -id "$window" _NET_WM_NAME 2>/dev/null) == *' paused"' ]] && paused=1 && break
            sleep 0.1
        done
        [ -n "$paused" ] || fail "$case: the game did not pause"
    fi
    kill -"$sig" "$pid"
    ends_within "$pid" 5 || fail "$case: still running 5 s after SIG$sig"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || fail "$case: result $code, not the normal shut-down"
    grep -q '"Rank010"=' "$out/$case/data/daubrix/registry.reg" 2>/dev/null ||
        fail "$case: the ranking file was not written at exit"
    [ -s "$out/$case.err" ] && fail "$case: said $(cat "$out/$case.err")"
    echo "signals: SIG$sig${case#"$sig"} ended the game through the shut-down"
done

# A file-size limit's signal.
start XFSZ "$out/XFSZ/data" "$out/XFSZ/runtime"
kill -XFSZ "$pid"
# Half a second of frames after the signal: the game ran on.
wait_frames 30 5
kill -0 "$pid" 2>/dev/null || fail "XFSZ: SIGXFSZ killed the game"
kill -TERM "$pid"
ends_within "$pid" 5 || fail "XFSZ: still running after SIGTERM"
wait "$pid" || fail "XFSZ: result $?"
echo "signals: SIGXFSZ left the game running"

# Two logins, one data folder: each its own runtime folder.
start first "$out/shared/data" "$out/shared/runtime-1"
first=$pid
mkdir -p "$out/shared/runtime-2"
chmod 700 "$out/shared/runtime-2"
XDG_DATA_HOME=$out/shared/data XDG_RUNTIME_DIR=$out/shared/runtime-2 timeout 10 "$game" \
    >"$out/second.out" 2>"$out/second.err"
code=$?
[ "$code" -eq 0 ] || fail "second copy: result $code (124: it ran on)"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
kill -TERM "$first"
ends_within "$first" 5 || fail "the first copy did not end"
wait "$first" || fail "first copy: result $?"
echo "signals: a second copy on the same data folder ended at once"

# A save that fails at exit: the data folder lies under a regular file.
echo "not a folder" >"$out/blocked"
start blocked "$out/blocked" "$out/blocked-runtime"
kill -TERM "$pid"
for _ in $(seq 1 50); do
    grep -q 'Kovrin Message: The ranking table could not be saved: Not a directory' "$out/blocked.err" && break
    sleep 0.1
done
grep -q 'daubrix: The ranking table could not be saved: Not a directory' "$out/blocked.err" ||
    fail "blocked: the failure was not said: $(cat "$out/blocked.err")"
# The box is a window of its own, named by its caption (xwininfo finds it: it has no class
# for xdotool's search); the game waits for it.
info=
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || fail "blocked: the game ended without waiting for its message box"
    info=$(xwininfo -name 'Kovrin Message' 2>/dev/null) && break
    sleep 0.1
done
[ -n "$info" ] || fail "blocked: no message box window (SDL's X11 box needs the X core fonts: xfonts-base)"
box=$(awk '/Window id:/ {print $4}' <<<"$info")
where=$(awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2}
    /Height:/ {h=$2} END {print w "x" h "+" x "+" y}' <<<"$info")
import -window root "$out/blocked-box.png" 2>/dev/null || fail "no screenshot of the box"
lit=$(convert "$out/blocked-box.png" -crop "$where" +repage -colorspace gray -format "%[fx:mean]" info:)
awk -v l="$lit" 'BEGIN { exit !(l > 0.05) }' || fail "blocked: the message box at $where shows nothing ($lit)"
# Its one button is the default for Return: the box gets the keyboard and the key.
xdotool windowfocus "$box"
xdotool key Return
ends_within "$pid" 5 || fail "blocked: the game did not end when the box was closed"
wait "$pid" || fail "blocked: result $?"
echo "signals: the failed save at exit was said in the message box ($lit lit)"
# The display goes away (the session ends): the game ends through its own shut-down, as
# when its window is closed, with result 0 and a word on standard error, not by the X
# library's exit nor an abort on the way out.
# Three times: whether the window still looks mapped to a dead connection is chance, and
# a shut-down that asked the server anything more could hang one time in three.
for round in 1 2 3; do
    rm -f "$out/display-number"
    exec 3>"$out/display-number"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    for _ in $(seq 1 50); do [ -s "$out/display-number" ] && break; sleep 0.1; done
    exec 3>&-
    [ -s "$out/display-number" ] || fail "no second X server"
    DISPLAY=:$(cat "$out/display-number") start gone "$out/gone$round/data" "$out/gone$round/runtime"
    kill "$xvfb"
    ends_within "$pid" 5 || fail "gone: still running after the display went (round $round)"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || fail "gone: result $code (1 is the X library's exit, 134 an abort): $(cat "$out/gone.err")"
    grep -q 'daubrix: the connection to the display was lost; ending the game' "$out/gone.err" ||
        fail "gone: not said: $(cat "$out/gone.err")"
done
echo "signals: the display went away and the game ended through its shut-down, three times"
echo "signals: passed"
