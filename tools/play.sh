#!/usr/bin/env bash
# Sets everything up and starts the game: installs what building and playing need, builds
# the game alone, runs it. Options are passed on to the game (daubrix --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
# The tests and benchmarks need packages of their own; tools/test.sh turns them on.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRIX_TESTS=OFF -DDAUBRIX_BENCH=OFF
cmake --build build --target daubrix
exec build/daubrix "$@"
