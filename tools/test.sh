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
# The end-to-end tests run the real game in real time and mostly wait, so they go after the
# others, at least four at once however few the cores (those marked RUN_SERIAL still run
# alone). Both sets run; either failing fails the command.
jobs=$(nproc)
e2e_jobs=$((jobs > 4 ? jobs : 4))
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE '^e2e$' || status=$?
ctest --test-dir "$build" --output-on-failure -j"$e2e_jobs" -L '^e2e$' || status=$?
exit "$status"
