#!/usr/bin/env bash
# The online room's screen in the real game, reached as a player reaches it: J on the setup
# screen opens the field for the room's code, the keys type it (lower case as capitals,
# Backspace takes one back, P a letter and no pause), a code one short is refused, Escape
# goes back to the setup screen as it was; H asks for a room of its own. And --join CODE
# starts the game at the room's screen.
#   room_screen_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
out=$3
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
game_home "$out/home"
trace_to "$out/trace.jsonl"

on_setup='"scene":10,.*"menu":\{"phase":1,'
on_room='"scene":20,.*"menu":\{"phase":1,'
typed() { echo '"room":\{"mode":"typing","typed":"'"$1"'"\}'; }

"$game" --window >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
wait_for_trace "$on_title" 30 "the title menu"
key Return
wait_for_trace "$on_setup" 10 "the setup screen"
shot setup-before
key j
wait_for_trace "$on_room" 10 "the room's screen"
wait_for_trace "$(typed "")" 2 "an empty code field"
for k in a b c d 2 3 4; do key "$k"; done
wait_for_trace "$(typed ABCD234)" 5 "ABCD234 typed"
key Return
sleep 0.5
wait_for_trace "$(typed ABCD234)" 2 "a code one short refused, the field as it was"
shot refused
key p
wait_for_trace "$(typed ABCD234P)" 5 "P typed as a letter"
grep -q '"paused":1' "$trace" && fail "P paused the game while the code was typed"
key BackSpace
wait_for_trace "$(typed ABCD234)" 5 "Backspace taking the P back"
key Escape
wait_for_trace "$on_setup" 10 "the setup screen again after Escape"
shot setup-after
# H: a room of this game's own; the screen says what became of it.
key h
wait_for_trace '"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"(connecting|room|over)"' 10 "the host's room screen"
shot hosted
key Escape
wait_for_trace "$on_setup" 10 "the setup screen after leaving the room"
kill "$pid"
game_ends_within 10 || fail "the game did not end on SIGTERM"

# Straight from the command line into the room.
: >"$trace"
"$game" --window --join abcd-efgh >"$out/stdout2.txt" 2>"$out/stderr2.txt" &
pid=$!
wait_for_trace '"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"(connecting|room|over)"' 30 "the room's screen of --join"
shot joined
kill "$pid"
game_ends_within 10 || fail "the game did not end on SIGTERM"
echo "e2e: the room's screen: the code typed, refused when short, left with Escape; --join starts there"
