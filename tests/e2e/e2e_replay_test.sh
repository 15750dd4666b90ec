#!/usr/bin/env bash
# A battle played with real keys in the real game leaves a replay in the replays folder;
# daubrix-headless plays it to the recorded state hash, and daubrix --replay shows the same
# match in the window (the same frames of the match in its trace), then ends by itself
# (the battle was left with Escape), the ranking table untouched.
#   e2e_replay_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
game_folders
trace_to "$out/trace.jsonl"

"$game" --window >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
wait_for_trace "$on_title" 25 "the title past its opening wipe"
key Return           # BATTLE MODE
wait_for_trace '"scene":10,.*"menu":\{"phase":1,' 10 "the setup screen"
sleep 0.5
key Return           # START: PLAYER 1 human, three computers
wait_for_trace "$(match_phase 6)" 15 "the round in play, after its countdown"
hold Left 1.5
sleep 1
hold Right 2
sleep 1
hold Left 1
key Escape           # the match ends: the setup screen
wait_for_trace '"scene":10,' 10 "the setup screen after the match"
kill -TERM "$pid"
game_ends_within 10 || fail "the game did not end on SIGTERM"
wait "$pid"
table_before=$(cat "$out/data/daubrix/registry.reg")

shopt -s nullglob
replays=("$out"/data/daubrix/replays/*-battle.replay)
[ "${#replays[@]}" -eq 1 ] || fail "no battle replay in the replays folder: $(ls -la "$out/data/daubrix/replays" 2>&1)"
replay=${replays[0]}
echo "e2e: the battle left $(basename "$replay") ($(stat -c %s "$replay") bytes)"
match_frames=$(grep -c '"scene":12,' "$trace")

# The headless game plays it to the state hash it recorded.
"$headless" --trace --frames 100000 --data-dir "$out/headless-data" --replay "$replay" \
    >"$out/headless.jsonl" 2>"$out/headless-stderr.txt" || fail "daubrix-headless --replay: $(cat "$out/headless-stderr.txt")"
last=$(tail -n 1 "$out/headless.jsonl")
[[ $last == *'"replay":{"parted":0,"endHash":"'* ]] || fail "the headless game did not play it to its end: $last"
[ "$(grep -c '"scene":12,' "$out/headless.jsonl")" -eq "$match_frames" ] ||
    fail "the headless replay ran $(grep -c '"scene":12,' "$out/headless.jsonl") match frames, the game $match_frames"

# The real game shows it, and ends by itself when the match ends (left with Escape).
trace_to "$out/replay-trace.jsonl"
"$game" --window --replay "$replay" >"$out/replay-stdout.txt" 2>"$out/replay-stderr.txt" &
pid=$!
wait_for_trace "$(match_phase 6)" 15 "the replay's round in play"
wait_frames 100 10
shot replay-in-play
game_ends_within 30 || fail "the replay did not end by itself"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "daubrix --replay ended with $code: $(cat "$out/replay-stderr.txt")"
[ ! -s "$out/replay-stderr.txt" ] || fail "daubrix --replay said: $(cat "$out/replay-stderr.txt")"
[ "$(grep -c '"scene":12,' "$trace")" -eq "$match_frames" ] ||
    fail "the window showed $(grep -c '"scene":12,' "$trace") match frames, the battle had $match_frames"
# The match frames are the battle's, line for line but for their numbers.
diff <(grep '"scene":12,' "$out/trace.jsonl" | sed 's/^{"frame":[0-9]*,//') \
    <(grep '"scene":12,' "$trace" | sed 's/^{"frame":[0-9]*,//') >"$out/match-diff.txt" ||
    fail "the replay's match differs from the battle (see $out/match-diff.txt)"
[ "$(cat "$out/data/daubrix/registry.reg")" = "$table_before" ] || fail "watching changed the ranking table"
[ "$(find "$out/data/daubrix/replays" -type f | wc -l)" -eq 1 ] || fail "watching recorded a replay"
echo "e2e: replay passed ($match_frames match frames, $(basename "$out")/replay-in-play.png)"
