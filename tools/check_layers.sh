#!/usr/bin/env bash
# Game code never sees SDL: only the SDL backend, its own tests (tests/platform/sdl_*) and
# the benchmarks that measure against SDL's own blitter may include it.
set -euo pipefail
cd "$(dirname "$0")/.."
hits=$(grep -rnE '#\s*include\s*[<"]SDL' --include='*.cpp' --include='*.h' \
    app base config gfx input audio match menus platform tests fuzz | grep -v -e '^platform/sdl/' -e '^tests/platform/sdl_[a-z_]*_test\.cpp:' || true)
if [ -n "$hits" ]; then
    echo "SDL included outside platform/sdl/:" >&2
    echo "$hits" >&2
    exit 1
fi
echo "layers: game code includes no SDL"
