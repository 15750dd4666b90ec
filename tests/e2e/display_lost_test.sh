#!/usr/bin/env bash
# The display lost while a name is being typed (the X server killed, as when a remote desktop
# drops): the real game ends through its normal shut-down, exit status 0, and the name as far
# as it was typed is in the ranking table. A ranking round in real time, as in
# e2e_ranking_test.sh, with an X server of its own that the test kills.
#   display_lost_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
rm -rf "$out"
mkdir -p "$out/data" "$out/runtime" "$out/refdata"
chmod 700 "$out/runtime"

# An X server on a free display; its number comes back through a pipe.
exec 7>"$out/display"
Xvfb -displayfd 7 -screen 0 640x480x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xpid=$!
exec 7>&-
for i in $(seq 1 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { kill "$xpid"; echo "e2e: no X server" >&2; exit 1; }
display=$(head -n 1 "$out/display")
export DISPLAY=:$display
for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done

region_title=230x200+205+0
region_ranking=260x60+190+12
region_entry=226x76+206+201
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
    >/dev/null 2>"$out/ref-stderr.txt" || { kill "$xpid"; fail "daubrix-headless could not draw the references"; }

export XDG_DATA_HOME=$out/data XDG_RUNTIME_DIR=$out/runtime XDG_CONFIG_HOME=$out/config
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
trace=$out/trace.jsonl
export DAUBRIX_TRACE_FILE=$trace

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
trap 'kill "$xpid" 2>/dev/null' EXIT

wait_for title title 25
wait_for_trace "$on_title" 10 "the title past its opening wipe"
key Down             # RANKING MODE
key Return
wait_for ranking ranking 10
wait_for_trace "$on_ranking" 10 "the ranking screen past its opening wipe"
key Return           # START
wait_for_trace "$(match_phase 6)" 15 "the round in play, after its countdown"
# Left and right in turn while the round's clock runs (to its last two seconds), as in
# e2e_ranking_test.sh.
while kill -0 "$pid" 2>/dev/null && [ "$(time_left)" -gt 120 ]; do
    hold Left 1.28; sleep 2.8
    [ "$(time_left)" -gt 120 ] || break
    hold Right 1.28; sleep 2.8
done
wait_for entry entry 40
wait_for_trace "$(match_phase 8)" 10 "the name entry"
key l
key o
key s
key t
sleep 0.5
# The display goes away before Return.
kill "$xpid"
wait "$xpid" 2>/dev/null
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game still runs 10 s after its display went away"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code after the display went away: $(cat "$out/stderr.txt")"
grep -q "the connection to the display was lost" "$out/stderr.txt" ||
    fail "the game did not say why it ended: $(cat "$out/stderr.txt")"

table=$("$headless" --frames 1 --trace --data-dir "$out/data/daubrix" 2>/dev/null | tail -n 1)
echo "$table" >"$out/table.json"
[[ $table == *'"name":"LOST"'* ]] || fail "the ranking table lacks the name being typed: $table"
echo "e2e: display lost in the name entry passed ($(echo "$table" | grep -o '{"name":"LOST","score":[0-9]*}'))"
