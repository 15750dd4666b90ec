#!/usr/bin/env bash
# Online play without sockets (daubrix-headless --net-sim) over a few networks: every seat
# must end in the same state with the same replay, the replay played offline must end
# there too (the program checks both and exits 3 if not), the sessions must really have
# gone back to correct their guesses, and the replay file it writes must play to the same
# last state through daubrix-headless --replay.
#   tools/net_sim_test.sh [HEADLESS]      (default build/daubrix-headless)
set -euo pipefail
given=${1:-}
if [ -n "$given" ]; then given=$(realpath "$given"); fi
cd "$(dirname "$0")/.."
headless=${given:-$PWD/build/daubrix-headless}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seats frames seed network
runs=(
    "4 2000 1 delay=50,jitter=20,loss=2,seed=1"
    "4 2000 2 delay=125,jitter=20,loss=2,burst=20:4,seed=2"
    "3 1500 3 delay=30,jitter=25,loss=10,reorder=5,dup=3,seed=3"
    "2 1500 4 delay=80,jitter=40,loss=5,seed=4"
)
failed=0
for run in "${runs[@]}"; do
    read -r seats frames seed spec <<<"$run"
    out=$work/out.json
    if ! "$headless" --net-sim "$spec" --seats "$seats" --frames "$frames" --seed "$seed" \
        --record "$work/match.replay" --data-dir "$work" > "$out"; then
        echo "net-sim $run: the seats did not agree:" >&2
        cat "$out" >&2
        failed=1
        continue
    fi
    hash=$(sed -nE 's/.*"game":0,.*"stateHash":"([0-9a-f]{16})".*/\1/p' "$out")
    rollbacks=$(sed -nE 's/.*"rollbacks":([0-9]+).*/\1/p' "$out" | awk '{ s += $1 } END { print s + 0 }')
    if [ "$rollbacks" -eq 0 ]; then
        echo "net-sim $run: no session ever went back: the run shows nothing" >&2
        failed=1
    fi
    replayed=$("$headless" --replay "$work/match.replay" --trace --data-dir "$work" | tail -n 1)
    if [[ "$replayed" != *"\"parted\":0,\"endHash\":\"$hash\""* ]]; then
        echo "net-sim $run: the replay does not end in the seats' state $hash: $replayed" >&2
        failed=1
    fi
    echo "net-sim $run: $seats seats agree on $hash after $frames frames, $rollbacks rollbacks"
done

# Seats pulled out and back (--pull: the link drops and the game comes back by itself;
# --pull-restart: it starts again with the room's code and token) and watchers: every game
# ends in the same state with the same replay (the program checks it), each game that came
# back caught up within two seconds, and every watcher saw the match to its last frame.
# seats frames network, then the options
pulled=(
    "4 1500 delay=25,jitter=10,loss=1,seed=5 --pull 2:200:7 --pull-restart 3:400:6 --watch-from 0 --watch-from 25000"
    "2 1500 delay=50,jitter=20,loss=2,seed=6 --pull 0:300:3 --watch-from 12000"
)
for run in "${pulled[@]}"; do
    read -r seats frames spec extra <<<"$run"
    out=$work/out.json
    # shellcheck disable=SC2086  # the options are words on purpose
    if ! "$headless" --net-sim "$spec" --seats "$seats" --frames "$frames" $extra \
        --data-dir "$work" > "$out"; then
        echo "net-sim $run: the games did not agree:" >&2
        cat "$out" >&2
        failed=1
        continue
    fi
    back=$(grep -c '"cameBack":true' "$out" || true)
    wanted=$(grep -o -- '--pull[a-z-]*' <<<"$extra" | wc -l)
    slow=$(sed -nE 's/.*"cameBack":true,"caughtUpMs":([0-9]+).*/\1/p' "$out" | awk '$1 == 0 || $1 > 2000' | wc -l)
    watchers=$(grep '"watching":true' "$out" | grep -c "\"frame\":$frames," || true)
    wantedWatchers=$(grep -o -- '--watch-from' <<<"$extra" | wc -l)
    if [ "$back" -ne "$wanted" ] || [ "$slow" -ne 0 ] || [ "$watchers" -ne "$wantedWatchers" ] ||
        ! grep -q '"replaysIdentical":true,"agree":true' "$out"; then
        echo "net-sim $run: $back of $wanted games came back, $slow slower than 2 s to catch up," \
            "$watchers of $wantedWatchers watchers saw the end:" >&2
        cat "$out" >&2
        failed=1
        continue
    fi
    echo "net-sim $run: $back games came back and caught up, $watchers watchers saw the end, all agree"
done
exit "$failed"
