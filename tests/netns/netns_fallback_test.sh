#!/usr/bin/env bash
# The real game where UDP does not get through: its namespace drops every UDP packet to the
# hub (nftables), so the game's UDP link never opens and it joins over the hub's WebSocket
# instead. A headless host over UDP in another namespace starts the match once the window
# is seated, and ends well only once it has every one of the window's inputs up to its last
# frame; the window plays the match; the dropped packets show UDP was tried.
#   netns_fallback_test.sh DAUBRIX HEADLESS HUB
# Exit code 77 (a skip) where namespaces cannot be made or nft or Xvfb is missing.
set -euo pipefail
game=$(realpath "${1:?daubrix}")
headless=$(realpath "${2:?daubrix-headless}")
hub=$(realpath "${3:?daubrix-hub}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/netns/netns_lib.sh
. "$here/netns_lib.sh"
missing=$(netns_missing)
command -v nft > /dev/null || missing=${missing:-no nft (tools/deps.sh --test)}
command -v Xvfb > /dev/null || missing=${missing:-no Xvfb (tools/deps.sh --test)}
if [ -n "$missing" ]; then
    echo "netns fallback: skipped: $missing"
    exit 77
fi
# The window needs an X server: one of its own.
if [ -z "${NETNS_IN_XVFB:-}" ]; then
    NETNS_IN_XVFB=1 exec "$here/../../tools/in_xvfb.sh" 640x480x24 "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
    netns_down
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
fail() {
    echo "netns fallback: $*" >&2
    for f in "$work"/*.out "$work"/*.err; do
        [ -s "$f" ] && { echo "--- ${f##*/}" >&2; tail -n 5 "$f" >&2; }
    done
    exit 1
}

netns_up 2 delay=10,jitter=2,loss=0
netns_block_udp seat2
netns_run hub "$hub" --listen "$NETNS_HUB_IP:0" > "$work/hub.out" 2> "$work/hub.err" &
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/hub.out" && break
    sleep 0.05
done
address=$(sed -n 's/^listening on //p' "$work/hub.out")
[ -n "$address" ] || fail "the hub did not start"

frames=250
mkdir -p "$work/host"
netns_run seat1 "$headless" --host --hub "$address" --seats 2 --frames "$frames" --seed 5 \
    --data-dir "$work/host" > "$work/host.out" 2> "$work/host.err" &
host=$!
code=
for _ in $(seq 200); do
    code=$(sed -nE 's/^\{"room":"([A-Z0-9-]+)"\}$/\1/p' "$work/host.out")
    [ -n "$code" ] && break
    sleep 0.05
done
[ -n "$code" ] || fail "the host was given no room"

home=$work/window
mkdir -p "$home/config" "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
netns_run seat2 env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home/runtime" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/window.raw" \
    DAUBRIX_TRACE_FILE="$work/window.jsonl" \
    "$game" --window --join "$code" --hub "$address" > "$work/window.out" 2> "$work/window.err" &
window=$!

# The UDP link gives up after 8 s of silence; then the WebSocket, the room, the match.
status=
for _ in $(seq 900); do
    if ! kill -0 "$host" 2> /dev/null; then
        wait "$host" && status=0 || status=$?
        break
    fi
    kill -0 "$window" 2> /dev/null || fail "the window ended before the match did"
    sleep 0.1
done
[ -n "$status" ] || fail "the host's match did not end within 90 s"
[ "$status" = 0 ] || fail "the host did not end its match well"
grep -qE "\"frame\":$frames,.*\"done\":true" "$work/host.out" ||
    fail "the host ended without every input of the window's seat"
grep -q '"scene":12,' "$work/window.jsonl" || fail "the window never played the match"
dropped=$(netns_run seat2 nft list table inet daubrix_block | sed -nE 's/.*counter packets ([0-9]+).*/\1/p')
[ "${dropped:-0}" -gt 0 ] || fail "no UDP packet was dropped: the window did not try UDP"
kill "$window" 2> /dev/null || true
echo "netns fallback: UDP dropped ($dropped packets), the window joined room $code over WebSocket and played $frames frames"
