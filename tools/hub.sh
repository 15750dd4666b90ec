#!/usr/bin/env bash
# Starts a hub for online play on this machine: installs what building it needs, builds the
# hub alone, runs it. Without options it listens on 127.0.0.1:7777 (UDP and WebSocket);
# --listen ADDR:PORT listens elsewhere (0.0.0.0:7777 for the LAN). Ctrl+C ends it.
#   tools/hub.sh --rtc [--listen ADDR:PORT] [HUB OPTIONS]
# also starts the browser's WebRTC gateway beside it (tools/rtc_gateway.sh: Node.js and its
# pinned node modules, installed on first use) on the same address and the next port
# (7778), for pages opened with ?rtc; pages without it, and desktop games, use the hub alone.
set -euo pipefail
cd "$(dirname "$0")/.."
rtc=0
listen=127.0.0.1:7777
hub_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --rtc) rtc=1 ;;
        --listen)
            [ $# -ge 2 ] || { echo "hub.sh: --listen needs ADDR:PORT" >&2; exit 2; }
            listen=$2
            hub_args+=("$1" "$2")
            shift ;;
        *) hub_args+=("$1") ;;
    esac
    shift
done
tools/deps.sh
# A build folder made already (tests, benchmarks on or off) is kept as it was made.
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRIX_TESTS=OFF -DDAUBRIX_BENCH=OFF >/dev/null
fi
cmake --build build --target daubrix-hub
[ "$rtc" = 1 ] || exec build/daubrix-hub "${hub_args[@]}"

host=${listen%:*}
port=${listen##*:}
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65534 ]; then
    echo "hub.sh: --rtc needs the hub on a port of its own (1-65534), not '$port'" >&2
    exit 2
fi
tools/rtc_gateway.sh --install
# The gateway reaches the hub where the hub listens (this machine's loopback for 0.0.0.0).
hub_for_gateway=$listen
[ "$host" = 0.0.0.0 ] && hub_for_gateway=127.0.0.1:$port
build/daubrix-hub "${hub_args[@]}" &
hub=$!
tools/rtc_gateway.sh --listen "$host:$((port + 1))" --hub "$hub_for_gateway" &
gateway=$!
trap 'kill "$hub" "$gateway" 2>/dev/null || true' EXIT INT TERM
# Either ending ends both.
wait -n "$hub" "$gateway"
