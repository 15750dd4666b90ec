#!/usr/bin/env bash
# Two real games in one online room, through the screens a player uses: a real hub on a
# free port of this machine, two windows side by side on one X server, each game with a
# data folder of its own. The first hosts (H on the setup screen); the second joins (J,
# then the code the first shows, typed); the host starts; both play the match, each
# steering its own brush; the host's Escape ends the match for both at the same frame, and
# the two games' replays of it are the same file.
#   online_match_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR DAUBRIX_HUB
set -uo pipefail
game=$1
headless=$2
out=$3
hub=$4
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 1280x480x24 "$out" "$@"
export SDL_AUDIODRIVER=disk
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

hub_pid=
pids=()
cleanup() {
    for p in "${pids[@]}" $hub_pid; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT

"$hub" --listen 127.0.0.1:0 >"$out/hub.out" 2>"$out/hub.err" &
hub_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$out/hub.out" && break
    sleep 0.05
done
address=$(sed -n 's/^listening on //p' "$out/hub.out")
[ -n "$address" ] || fail "the hub did not start: $(cat "$out/hub.err")"

# start_game NAME: a game with a home of its own, its trace in $out/NAME.jsonl.
start_game() {
    local home=$out/$1
    mkdir -p "$home/config" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
        SDL_DISKAUDIOFILE=$out/$1.raw DAUBRIX_TRACE_FILE=$out/$1.jsonl \
        "$game" --window --hub "$address" >"$out/$1.out" 2>"$out/$1.err" &
    pids+=($!)
}
# on NAME: the trace and the process the waits below look at; its window takes the keys.
declare -A window pid_of
on() {
    trace=$out/$1.jsonl
    pid=${pid_of[$1]}
    if [ -n "${window[$1]:-}" ]; then xdotool windowfocus --sync "${window[$1]}" 2>/dev/null; fi
}
# window_of NAME: the game's window, once it is mapped.
window_of() {
    local w
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --pid "${pid_of[$1]}" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
shot_of() { import -window "${window[$1]}" "$out/$2.png" 2>/dev/null || fail "no screenshot $2"; }

on_setup='"scene":10,.*"menu":\{"phase":1,'
room_with() { echo '"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"room",.*"seats":\['"$1"'\]'; }
in_match='"scene":12,'

start_game host
pid_of[host]=${pids[0]}
window[host]=$(window_of host) || fail "the host's window did not appear"
xdotool windowmove --sync "${window[host]}" 0 0 2>/dev/null
on host
wait_for_trace "$on_title" 30 "the host's title menu"
key Return
wait_for_trace "$on_setup" 10 "the host's setup screen"
key h
wait_for_trace "$(room_with 1,0,0,0)" 15 "the host's room"
code=$(grep -oE '"code":"[A-Z0-9]{4}-[A-Z0-9]{4}"' "$trace" | tail -n 1 | cut -d'"' -f4)
[ -n "$code" ] || fail "the host's trace shows no room code"
shot_of host host-room

start_game guest
pid_of[guest]=${pids[1]}
window[guest]=$(window_of guest) || fail "the guest's window did not appear"
xdotool windowmove --sync "${window[guest]}" 640 0 2>/dev/null
on guest
wait_for_trace "$on_title" 30 "the guest's title menu"
key Return
wait_for_trace "$on_setup" 10 "the guest's setup screen"
key j
wait_for_trace '"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"typing","typed":""' 10 "the guest's empty code field"
# The code as a player types it: lower case, with its dash.
typed=${code,,}
for ((i = 0; i < ${#typed}; i++)); do
    k=${typed:i:1}
    [ "$k" = "-" ] && k=minus
    key "$k"
done
key Return
wait_for_trace "$(room_with 2,1,0,0)" 15 "the guest seated in the host's room $code"
shot_of guest guest-room

# The host sees the guest, and starts (its arrows stand on START).
on host
wait_for_trace "$(room_with 1,2,0,0)" 10 "the guest in the host's room"
key Return
wait_for_trace "$in_match" 15 "the host's match"
on guest
wait_for_trace "$in_match" 15 "the guest's match"
# Away from its window (the guest has the focus now), the host's match goes on: online
# there is no pause on focus loss.
on host
wait_for_trace "$(match_phase 6)" 20 "the host's match under way"
on guest
wait_for_trace "$(match_phase 6)" 20 "the guest's match under way"
grep -q '"paused":1' "$out/host.jsonl" && fail "the host's game paused during the online match"
# Each player steers its own brush for a while.
on host
hold Left 1.5
on guest
hold Right 1.5
shot_of host host-match
shot_of guest guest-match
import -window root "$out/both-match.png" 2>/dev/null
# P is a request every seat sees too: the guest's P stops the round's clock on both, its
# next P starts it again.
on guest
wait_for_trace "$(match_phase 6)" 10 "the guest's round under way"
key p
for name in host guest; do
    on "$name"
    wait_frames 20 10
    stopped=$(time_left)
    wait_frames 25 10
    [ "$(time_left)" = "$stopped" ] || fail "the $name's round went on after the guest's P ($stopped, then $(time_left))"
done
grep -q '"paused":1' "$out/guest.jsonl" && fail "the guest's P paused only its own game"
on guest
key p
for name in host guest; do
    on "$name"
    wait_frames 25 10
    [ "$(time_left)" -lt "$stopped" ] || fail "the $name's round did not go on after the second P"
done
# Escape is a request every seat sees: the match ends for both.
over='"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"over",'
on host
key Escape
wait_for_trace "$over" 20 "the host's room after its match"
on guest
wait_for_trace "$over" 20 "the guest's room after its match"
import -window root "$out/both-after.png" 2>/dev/null

# The same match on both: the same replay file, byte for byte.
replay_of() { find "$out/$1" -name '*.replay' | sort | tail -n 1; }
for _ in $(seq 50); do
    [ -n "$(replay_of host)" ] && [ -n "$(replay_of guest)" ] && break
    sleep 0.1
done
a=$(replay_of host)
b=$(replay_of guest)
[ -n "$a" ] || fail "the host kept no replay of the match"
[ -n "$b" ] || fail "the guest kept no replay of the match"
cmp -s "$a" "$b" || fail "the two games' replays differ: $a $b"
[ "$(stat -c %s "$a")" -gt 100 ] || fail "the replay is too short to be the match: $(stat -c %s "$a") bytes"
# And that file, played offline from its start, is the match the two played.
replayed=$("$headless" --replay "$a" --trace --data-dir "$out/replayed" | tail -n 1)
[[ $replayed == *'"parted":0,"endHash":"'* ]] || fail "the replay does not play to its own end state offline: $replayed"
echo "e2e: online: $code hosted and joined through the screens, the match played on both, the same replay ($(stat -c %s "$a") bytes)"
