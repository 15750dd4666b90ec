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
exit "$failed"
