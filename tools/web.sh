#!/usr/bin/env bash
# Builds the browser version of Daubrix into build-web/site/ and serves it on
# http://127.0.0.1:PORT/ (8417 unless PORT is set) for a browser on this machine.
#   tools/web.sh            build, then serve until Ctrl+C
#   tools/web.sh --build    build only
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --web
build=${WEB_BUILD_DIR:-build-web}
# Debian's Emscripten runs its JavaScript optimiser on the system's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${WEB_JOBS:-$(nproc)}
mkdir -p "$build/host"
# rescomp runs on this machine and writes the assembler the browser build embeds.
if [ ! -x "$build/host/rescomp" ] || [ tools/rescomp/rescomp.cpp -nt "$build/host/rescomp" ]; then
    c++ -std=c++17 -O2 -o "$build/host/rescomp" tools/rescomp/rescomp.cpp
fi
# The page, and beside it bench/frame_timing.js, the frame timing run by node.
if [ ! -f "$build/CMakeCache.txt" ]; then
    emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DDAUBRIX_SDL=OFF -DDAUBRIX_TESTS=OFF -DDAUBRIX_BENCH=ON \
        -DDAUBRIX_HOST_RESCOMP="$PWD/$build/host/rescomp" >/dev/null
elif ! grep -q '^DAUBRIX_BENCH:BOOL=ON$' "$build/CMakeCache.txt"; then
    cmake -S . -B "$build" -DDAUBRIX_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$jobs"
if [ "${1:-}" = "--build" ]; then exit 0; fi
port=${PORT:-8417}
echo "Daubrix: open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)"
exec python3 tools/web_server.py "$build/site" "$port"
