#!/usr/bin/env bash
# Starts the real game in Xvfb, waits for the logo (pressing keys that must do nothing) and
# the title, walks to the setup screen and back, leaves through EXIT, and checks the exit
# code, the sound it played and the ranking file it wrote. Each screen is recognised by comparing a screenshot, with a
# tolerance, with the same screen drawn by daubrix-headless; screenshots and references
# stay in the output folder for a look on failure.
#   e2e_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
# A 640x480 screen, the picture's own size: screenshots compare 1:1 with the references.
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
mkdir -p "$out/data" "$out/runtime" "$out/refdata"
chmod 700 "$out/runtime"

# Where each screen is told apart: the part of it that stands still. The logo at its own
# size; the title's lettering and credit line (the characters never rise into it); the
# setup screen's row of portraits.
# shellcheck disable=SC2034  # read by region_distance
region_logo=134x149+253+166
region_title=230x200+205+0
region_setup=640x140+0+0
# The references: the logo at its own size, the title once the characters have risen, the
# setup screen after BATTLE MODE.
printf '470 tap RETURN\n' >"$out/ref-script.txt"
"$headless" --seed 1 --frames 540 --data-dir "$out/refdata" --input "$out/ref-script.txt" \
    --shot 60:"$out/ref-logo.png" --shot 460:"$out/ref-title.png" --shot 535:"$out/ref-setup.png" \
    >/dev/null 2>"$out/ref-stderr.txt" || fail "daubrix-headless could not draw the references"

export XDG_DATA_HOME=$out/data XDG_RUNTIME_DIR=$out/runtime
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/audio.raw
# In a sanitizer build, the desktop libraries (D-Bus, X11) keep allocations to the end that
# leak detection would report; the game's own allocations are checked by the headless tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# The game says what it is doing frame by frame: the script waits on that, not on guesses.
trace=$out/trace.jsonl
export DAUBRIX_TRACE_FILE=$trace

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

wait_for logo logo 20
white=$(share_of_white "$out/logo.png")
above "$white" 0.6 || fail "the logo screen is not white enough ($white)"
# Keys during the logo do nothing, then or later: Escape would have put the title's cursor
# on EXIT and quit, Return would have opened the setup screen by itself.
key Escape
key Return

wait_for title title1 20
wait_frames 60 10      # a second of the title
shot title2
moved=$(distance "$out/title1.png" "$out/title2.png")
above "${moved:-0}" 0.001 || fail "the title screen does not move"

wait_for_trace "$on_title" 10 "the title past its opening wipe"
key Return             # BATTLE MODE
wait_for setup setup 10
key Escape             # back to the title, the cursor on BATTLE MODE
wait_for title title3 10
wait_for_trace "$on_title" 10 "the title past its opening wipe"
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
echo "e2e: passed (logo white share $white, the title moved by $moved, audio RMS $level)"
