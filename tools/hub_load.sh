#!/usr/bin/env bash
# Measures the hub under load: builds the hub and the load program (Release), starts the
# hub on the first core and plays ROOMS rooms of four simulated games from the last core
# for SECONDS,
# printing the hub's share of one core and its resident memory every SAMPLE seconds.
#   tools/hub_load.sh [ROOMS] [SECONDS] [SAMPLE]   (default 500 rooms, 600 s, every 30 s)
# HUB_CORE / LOAD_CORE pick other cores; UDP_SHARE (0 to 1, default 0.5) the games over UDP.
# The hub runs at nice HUB_NICE (default -10, as root), so that a stray thread of another
# program on its core does not starve it: its CPU time is its own either way.
set -euo pipefail
cd "$(dirname "$0")/.."
rooms=${1:-500}
seconds=${2:-600}
sample=${3:-30}
build=${BUILD:-build-hub-load}
# The build keeps off the measuring cores where there are others (BUILD_CORES, JOBS).
cores=$(nproc)
last=$((cores - 1))
if [ "$cores" -ge 3 ]; then build_cores="1-$((cores - 2))"; else build_cores="0-$last"; fi
build_cores=${BUILD_CORES:-$build_cores}
taskset -c "$build_cores" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDAUBRIX_TESTS=OFF -DDAUBRIX_BENCH=OFF -DDAUBRIX_SDL=OFF > /dev/null
taskset -c "$build_cores" cmake --build "$build" -j"${JOBS:-3}" \
    --target daubrix-hub daubrix-hub-load > /dev/null
exec taskset -c "${LOAD_CORE:-$last}" "$build/daubrix-hub-load" --hub "$build/daubrix-hub" \
    --hub-core "${HUB_CORE:-0}" --hub-nice "${HUB_NICE:--10}" --rooms "$rooms" --seconds "$seconds" \
    --sample-every "$sample" --udp-share "${UDP_SHARE:-0.5}"
