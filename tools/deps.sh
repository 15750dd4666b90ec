#!/usr/bin/env bash
# Installs the Debian 12 packages Daubrix needs, through sudo when not run as root.
#   tools/deps.sh          what building and playing need (tools/play.sh; ENet and
#                          libwebsockets: online play and its hub, tools/hub.sh)
#   tools/deps.sh --test   and what the tests, the fuzz targets, the packaging and style
#                          checks need (tools/test.sh, CI); xfonts-base: SDL's X11 message
#                          box draws with the X core fonts and opens no box without them;
#                          iproute2, vde-switch, vde-wirefilter, nftables: online play
#                          between network namespaces (tests/netns/, tools/net_real_measure.sh)
#   tools/deps.sh --web    and what the browser version needs (tools/web.sh, its tests;
#                          Node.js and npm: the browser's WebRTC gateway, tools/rtc_gateway.sh)
#   tools/deps.sh --art    and what the art generators and the measuring scripts need
#                          (tools/art/, tools/measure/)
# Nothing is asked of apt when every package is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev zlib1g-dev libxxhash-dev timgm6mb-soundfont
    libenet-dev libwebsockets-dev
)
for what in "$@"; do
    case $what in
        --test)
            packages+=(
                googletest libgtest-dev libgmock-dev libbenchmark-dev libfluidsynth-dev
                clang libclang-rt-14-dev clang-format shellcheck
                xvfb xauth x11-utils xdotool openbox imagemagick sox bc
                xfonts-base
                desktop-file-utils appstream lintian dpkg-dev
                iproute2 vde-switch vde-wirefilter nftables
            ) ;;
        # The browser version: the compiler, the tunes rendered for it, the browser its
        # tests drive, and npm for their driver (Debian's, where the node in use came
        # without one).
        --web)
            packages+=(emscripten nodejs fluidsynth lame chromium)
            command -v npm >/dev/null || packages+=(npm) ;;
        --art)
            packages+=(python3-numpy python3-pil espeak-ng sox fonts-dejavu-core) ;;
        *)
            echo "usage: tools/deps.sh [--test] [--web] [--art]" >&2
            exit 2 ;;
    esac
done
missing=()
for p in "${packages[@]}"; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
echo "deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
