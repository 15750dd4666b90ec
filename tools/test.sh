#!/usr/bin/env bash
# Builds everything and runs every test (unit, scenario, asset, command-line, install,
# package and end-to-end tests), after installing the test tools (through sudo when not
# root). BUILD_DIR chooses the build folder (default build/); arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRIX_TESTS=ON -DDAUBRIX_BENCH=ON "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
