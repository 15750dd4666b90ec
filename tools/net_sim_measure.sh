#!/usr/bin/env bash
# Figures of online play over the simulated network: MATCHES runs of daubrix-headless
# --net-sim (four games through the hub, FRAMES frames each, the players' keys from the
# run's seed), and what they add up to: runs whose games did not agree, stalls per 1000
# frames, the share of frames waited, the mean and the longest rollback, the slowest frame.
#   tools/net_sim_measure.sh SPEC [HEADLESS]
# SPEC is --net-sim's for each link between a game and the hub (a game's message to another
# crosses two); its seed= is left out (each run takes its own). MATCHES (100), FRAMES
# (2000), SEATS (4), JOBS (3).
set -euo pipefail
spec=${1:?a network, e.g. delay=25,jitter=10,loss=1}
given=${2:-}
if [ -n "$given" ]; then given=$(realpath "$given"); fi
cd "$(dirname "$0")/.."
headless=${given:-$PWD/build/daubrix-headless}
matches=${MATCHES:-100}
frames=${FRAMES:-2000}
seats=${SEATS:-4}
jobs=${JOBS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export headless spec frames seats work
# The command line is the inner shell's to expand.
# shellcheck disable=SC2016
seq 1 "$matches" | xargs -P "$jobs" -I{} sh -c \
    '"$headless" --net-sim "$spec,seed={}" --seats "$seats" --frames "$frames" --seed {} --data-dir "$work" > "$work/{}.json" || true'
cat "$work"/*.json | awk -v matches="$matches" '
    /"offlineHash"/ { if ($0 !~ /"agree":true/) bad += 1 }
    /"game":/ {
        match($0, /"frame":[0-9]+/); f = substr($0, RSTART + 8, RLENGTH - 8); frames += f
        match($0, /"rollbacks":[0-9]+/); r = substr($0, RSTART + 12, RLENGTH - 12); rollbacks += r
        match($0, /"framesReplayed":[0-9]+/); replayed += substr($0, RSTART + 17, RLENGTH - 17)
        match($0, /"longestRollback":[0-9]+/); l = substr($0, RSTART + 18, RLENGTH - 18) + 0
        if (l > longest) longest = l
        match($0, /"stalls":[0-9]+/); stalls += substr($0, RSTART + 9, RLENGTH - 9)
        match($0, /"stalledTicks":[0-9]+/); waited += substr($0, RSTART + 15, RLENGTH - 15)
        match($0, /"slowestFrameUs":[0-9]+/); u = substr($0, RSTART + 17, RLENGTH - 17) + 0
        if (u > slowest) slowest = u
        games += 1
    }
    END {
        printf "runs %d, games %d, frames %d\n", matches, games, frames
        printf "runs whose games disagree: %d\n", bad
        printf "stalls per 1000 frames: %.3f; frames waited: %.3f %%\n", stalls * 1000 / frames, waited * 100 / (frames + waited)
        printf "rollbacks %d, mean %.2f frames, longest %d\n", rollbacks, rollbacks ? replayed / rollbacks : 0, longest
        printf "slowest frame (a game'"'"'s frame: catching up, the shown frame drawn): %d us\n", slowest
    }'
