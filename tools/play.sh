#!/usr/bin/env bash
# Sets everything up and starts the game: installs the packages, builds, runs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target daubrix
exec build/daubrix
