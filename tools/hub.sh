#!/usr/bin/env bash
# Starts a hub for online play on this machine: installs what building it needs, builds the
# hub alone, runs it. Without options it listens on 127.0.0.1:7777 (UDP and WebSocket);
# --listen ADDR:PORT listens elsewhere (0.0.0.0:7777 for the LAN). Ctrl+C ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRIX_TESTS=OFF -DDAUBRIX_BENCH=OFF >/dev/null
cmake --build build --target daubrix-hub
exec build/daubrix-hub "$@"
