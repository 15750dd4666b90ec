#!/usr/bin/env bash
# Installs what building, playing and testing Daubrix needs on Debian 12 (run as root or
# through sudo).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils xdotool imagemagick sox
    desktop-file-utils appstream
    emscripten nodejs chromium fluidsynth lame
)
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}"
# The browser tests' driver comes from npm: Debian's npm where the node in use came without it.
if ! command -v npm >/dev/null; then
    $SUDO apt-get install -y -qq --no-install-recommends npm
fi
