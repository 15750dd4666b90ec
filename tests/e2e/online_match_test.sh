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
. "$(dirname "$0")/online_lib.sh"
start_hub "$hub"

start_game host
xdotool windowmove --sync "${window[host]}" 0 0 2>/dev/null
on host
host_room host
shot_of host host-room

start_game guest
xdotool windowmove --sync "${window[guest]}" 640 0 2>/dev/null
on guest
join_room guest "$code"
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
