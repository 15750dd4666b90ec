#!/usr/bin/env bash
# Two real windows and a browser page in one online room, through the screens players use,
# playing a round to its tally and the results: a real hub on a free port of this machine;
# the first window hosts (H on the setup screen); the second joins (J, the code the first
# shows, typed); the page joins by the room's link over the hub's WebSocket (headless
# Chromium, tests/e2e/online_page.mjs); the host sets WIN MATCH to 1 and starts; each seat
# steers its own brush for a moment; the round runs out and every seat shows the same
# results (the same tally, the same winner), and the two windows keep the same replay.
#   online_three_way_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR DAUBRIX_HUB
# The page comes from DAUBRIX_SITE, puppeteer-core from DAUBRIX_WEB_MODULES (as
# tools/web_test.sh sets them; it runs this test once both builds are there).
set -uo pipefail
game=$1
headless=$2
out=$3
hub=$4
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 1280x480x24 "$out" "$@"
export SDL_AUDIODRIVER=disk
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
need node
[ -d "${DAUBRIX_SITE:-}" ] || fail "no page to open: DAUBRIX_SITE names no folder (tools/web_test.sh sets it)"
. "$(dirname "$0")/online_lib.sh"
start_hub "$hub"

start_game host
xdotool windowmove --sync "${window[host]}" 0 0 2>/dev/null
on host
host_room host
start_game guest
xdotool windowmove --sync "${window[guest]}" 640 0 2>/dev/null
on guest
join_room guest "$code"
wait_for_trace "$(room_with 2,1,0,0)" 15 "the guest seated in the host's room $code"

# The page, by the room's link (its code in lower case, as a player would paste it).
node "$(dirname "$0")/online_page.mjs" "$address" "$code" "$out/page.jsonl" "$out" 400 \
    >"$out/page.out" 2>"$out/page.err" &
pids+=($!)
pid_of[page]=$!
on page
wait_for_trace "$(room_with 2,2,1,0)" 60 "the page seated in the room $code"
on guest
wait_for_trace "$(room_with 2,1,2,0)" 10 "the page in the guest's room"

# The host: WIN MATCH to 1 (its arrows stand on START: down past BACK to WIN MATCH, two
# presses from 2 through 3 to 1), back up to START, and the match starts.
on host
wait_for_trace "$(room_with 1,2,2,0)" 10 "the guest and the page in the host's room"
key Down
key Down
wait_for_trace '"scene":20,.*"cursor":0\}' 5 "the host's arrows on WIN MATCH"
key Return
key Return
wait_for_trace '"scene":20,.*"wins":1,' 5 "WIN MATCH 1 on the host"
key Up
key Up
wait_for_trace '"scene":20,.*"cursor":6\}' 5 "the host's arrows on START"
shot_of host host-room
key Return
for name in host guest page; do
    on "$name"
    wait_for_trace "$in_match" 20 "the $name's match"
done
for name in host guest page; do
    on "$name"
    wait_for_trace "$(match_phase 6)" 30 "the $name's round under way"
done
# Each window's player steers its own brush for a while (the page steers its own).
on host
hold Left 1.5
on guest
hold Right 1.5
import -window root "$out/windows-match.png" 2>/dev/null

# The round runs out (88 s of play), its tally, then the results on every seat.
for name in host guest page; do
    on "$name"
    wait_for_trace '"scene":14,.*"menu":\{"phase":1,' 150 "the $name's results"
done
import -window root "$out/windows-results.png" 2>/dev/null

# The same results everywhere: the settings the match was played with, each brush's
# coverage and wins at the match's end, the winner the results screen shows.
results_of() {
    local file=$out/$1.jsonl
    grep '"scene":12,' "$file" | tail -n 1 | grep -oE '"settings":\{[^}]*\}'
    grep '"scene":12,' "$file" | tail -n 1 | grep -oE '"coverage":[0-9]+,"wins":[0-9]+' | tr '\n' ' '
    grep -oE '"results":\{"winner":[0-9]\}' "$file" | tail -n 1
}
host_results=$(results_of host)
echo "$host_results" >"$out/results.txt"
[[ $host_results == *'"wins":1,'* ]] || fail "the match was not played to one win: $host_results"
[[ $host_results == *'"results":{"winner":'* ]] || fail "the host's results show no winner: $host_results"
[ "$(grep -o '"coverage":' <<<"$host_results" | wc -l)" -eq 4 ] ||
    fail "the host's last frame of the match does not show four brushes: $host_results"
for name in guest page; do
    theirs=$(results_of "$name")
    [ "$theirs" = "$host_results" ] || fail "the $name's results differ from the host's: $theirs, the host's: $host_results"
done
grep -q '"paused":1' "$out/host.jsonl" "$out/guest.jsonl" && fail "a window paused during the online match"

# The two windows keep the same replay of the match, which played offline ends as it did.
for _ in $(seq 50); do
    [ -n "$(replay_of host)" ] && [ -n "$(replay_of guest)" ] && break
    sleep 0.1
done
a=$(replay_of host)
b=$(replay_of guest)
if [ -z "$a" ] || [ -z "$b" ]; then fail "a window kept no replay of the match (host: '$a', guest: '$b')"; fi
cmp -s "$a" "$b" || fail "the two windows' replays differ: $a $b"
# (The results wait for a key: the headless game stops after a set number of frames.)
"$headless" --replay "$a" --trace --frames 6000 --data-dir "$out/replayed" >"$out/replayed.jsonl"
replayed=$(tail -n 1 "$out/replayed.jsonl")
[[ $replayed == *'"parted":0,"endHash":"'* ]] || fail "the replay does not play to its own end state offline: $replayed"
[ "$(results_of replayed)" = "$host_results" ] ||
    fail "the replay played offline has other results: $(results_of replayed), the host's: $host_results"

# Return on the results: every seat goes back to the room, which says the match is over;
# the page's helper then ends, saying whether the page had a script error.
over='"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"over",'
for name in host guest; do
    on "$name"
    key Return
    wait_for_trace "$over" 20 "the $name's room after the results"
done
touch "$out/page.jsonl.return"
on page
wait_for_trace "$over" 20 "the page's room after the results"
shot_of host host-after
kill -TERM "${pid_of[page]}"
wait "${pid_of[page]}"
page_code=$?
[ "$page_code" = 0 ] || fail "the page's helper ended with '$page_code' (empty: still running): $(cat "$out/page.err")"
echo "e2e: online, three ways: $code hosted, joined by a window and a page, a round played to its results on all three ($host_results)"
