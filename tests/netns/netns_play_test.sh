#!/usr/bin/env bash
# Four headless games in one room over real sockets between network namespaces: the hub in
# one, each game in another, a wire that delays, jitters and loses packets each way between
# each game and the hub. The second game plays a script of its own keys: it steers, and
# its P pauses the match for every seat and its next P resumes it. All four must end in the
# same state, with the same replay file, which leaves the paused frames out and plays
# offline to that state.
#   netns_play_test.sh HEADLESS HUB
# Exit code 77 (a skip) where namespaces cannot be made (no root, no /dev/net/tun, no
# vde_switch or wirefilter), saying why.
set -euo pipefail
headless=$(realpath "${1:?daubrix-headless}")
hub=$(realpath "${2:?daubrix-hub}")
cd "$(dirname "$0")"
# shellcheck source=tests/netns/netns_lib.sh
. ./netns_lib.sh
missing=$(netns_missing)
if [ -n "$missing" ]; then
    echo "netns play: skipped: $missing"
    exit 77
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
    echo "netns play: $*" >&2
    for f in "$work"/*.out "$work"/*.err; do
        [ -s "$f" ] && { echo "--- ${f##*/}" >&2; tail -n 5 "$f" >&2; }
    done
    exit 1
}

frames=300
netns_up 4 delay=25,jitter=10,loss=1
netns_run hub "$hub" --listen "$NETNS_HUB_IP:0" > "$work/hub.out" 2> "$work/hub.err" &
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/hub.out" && break
    sleep 0.05
done
address=$(sed -n 's/^listening on //p' "$work/hub.out")
[ -n "$address" ] || fail "the hub did not start"

# The second seat's keys: PLAYER 1's turn keys, and P twice, 100 frames apart.
cat > "$work/seat2.script" << 'EOF'
10 key LEFT down
40 key LEFT up
60 tap P
80 key RIGHT down
120 key RIGHT up
160 tap P
200 key LEFT down
EOF

for n in 1 2 3 4; do mkdir -p "$work/data$n"; done
netns_run seat1 "$headless" --host --hub "$address" --seats 4 --frames "$frames" --seed 1 \
    --record "$work/1.replay" --data-dir "$work/data1" > "$work/1.out" 2> "$work/1.err" &
pids=($!)
code=
for _ in $(seq 400); do
    code=$(sed -nE 's/^\{"room":"([A-Z0-9-]+)"\}$/\1/p' "$work/1.out")
    [ -n "$code" ] && break
    sleep 0.05
done
[ -n "$code" ] || fail "the host was given no room"
for n in 2 3 4; do
    script=()
    [ "$n" = 2 ] && script=(--input "$work/seat2.script")
    netns_run "seat$n" "$headless" --join "$code" --hub "$address" --frames "$frames" --seed "$n" \
        "${script[@]}" --record "$work/$n.replay" --data-dir "$work/data$n" \
        > "$work/$n.out" 2> "$work/$n.err" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" = 0 ] || fail "a game did not end its match well"

hash=
for n in 1 2 3 4; do
    h=$(sed -nE 's/.*"stateHash":"([0-9a-f]{16})".*"done":true.*/\1/p' "$work/$n.out")
    [ -n "$h" ] || fail "seat $n did not end its match"
    [ -z "$hash" ] || [ "$h" = "$hash" ] || fail "seat $n ends in $h, seat 1 in $hash"
    hash=$h
    cmp -s "$work/1.replay" "$work/$n.replay" || fail "seat $n's replay differs from seat 1's"
done
# The replay holds the frames the match ran: the 100 paused ones are not among them.
replayed=$("$headless" --replay "$work/1.replay" --trace --state-hash 1 --data-dir "$work/data1")
[[ "$(tail -n 1 <<< "$replayed")" == *"\"parted\":0,\"endHash\":\"$hash\""* ]] ||
    fail "the replay does not end in the games' state $hash"
ran=$(grep -oE '"matchFrame":[0-9]+' <<< "$replayed" | cut -d: -f2 | sort -n | tail -n 1)
[ "$ran" = $((frames - 100)) ] ||
    fail "the match ran $ran frames, not $((frames - 100)): the script's P did not pause every seat for 100 frames"
echo "netns play: room $code, four games over lossy wires end in $hash; the scripted seat's P paused all"
