#!/usr/bin/env bash
# A ranking round in the real game: RANKING MODE from the title, START, a round steered
# the way a player would (a serpentine, so that the score enters the table), the name
# typed on the real keyboard. The Return that confirms the name must leave the ranking
# screen up and waiting (it once pressed START there as well and began a new round), and
# the table saved at exit holds the name.
#   e2e_ranking_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
mkdir -p "$out/refdata"

# The title's lettering, the ranking screen's heading, the name entry's box.
# shellcheck disable=SC2034  # read by region_distance
region_title=230x200+205+0
region_ranking=260x60+190+12
region_entry=226x76+206+201
# The references: the same path through the game, steered exactly, in the headless game.
{
    echo "250 tap DOWN"
    echo "255 tap RETURN"
    echo "320 tap RETURN"
    for f in $(seq 482 204 2114); do
        echo "$f key LEFT down"; echo "$((f + 32)) key LEFT up"
        echo "$((f + 102)) key RIGHT down"; echo "$((f + 134)) key RIGHT up"
    done
} >"$out/ref-script.txt"
"$headless" --seed 1 --frames 2346 --data-dir "$out/refdata" --input "$out/ref-script.txt" \
    --shot 240:"$out/ref-title.png" --shot 310:"$out/ref-ranking.png" --shot 2345:"$out/ref-entry.png" \
    >/dev/null 2>"$out/ref-stderr.txt" || fail "daubrix-headless could not draw the references"

game_folders
trace_to "$out/trace.jsonl"

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

wait_for title title 25
wait_for_trace "$on_title" 10 "the title past its opening wipe"
key Down             # RANKING MODE
key Return
wait_for ranking ranking 10
wait_for_trace "$on_ranking" 10 "the ranking screen past its opening wipe"
key Return           # START
wait_for_trace "$(match_phase 6)" 15 "the round in play, after its countdown"
# Left and right in turn, about 32 frames each with 70 between, while the round's 88 s run
# (to its last two seconds).
while kill -0 "$pid" 2>/dev/null && [ "$(time_left)" -gt 120 ]; do
    hold Left 1.28; sleep 2.8
    [ "$(time_left)" -gt 120 ] || break
    hold Right 1.28; sleep 2.8
done
wait_for entry entry 40
wait_for_trace "$(match_phase 8)" 10 "the name entry"
key e
key 2
key e
key Return
# The ranking screen opens after its wipe and stays: a new round would show the canvas.
wait_for ranking ranking-after 10
mark=$(trace_mark)
wait_frames 240 10   # four seconds on the ranking screen
still_on ranking ranking-later
trace_since "$mark" '"scene":1[12],' && fail "a new round began after the name was confirmed"
kill -TERM "$pid"
game_ends_within 10 || fail "the game did not end on SIGTERM"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM"

# The table as the game reads it back.
table=$("$headless" --frames 1 --trace --data-dir "$out/data/daubrix" 2>/dev/null | tail -n 1)
echo "$table" >"$out/table.json"
[[ $table == *'"name":"E2E"'* ]] || fail "the ranking table lacks the name typed: $table"
echo "e2e: ranking round passed ($(echo "$table" | grep -o '{"name":"E2E","score":[0-9]*}'))"
