#!/usr/bin/env bash
# Two headless games in one room on a real hub over UDP on this machine: the first hosts,
# the second joins with the code the first was given, and both must end the match in the
# same state with byte-identical replays, which play offline to that state.
#   tools/hub_play_test.sh HEADLESS HUB
set -euo pipefail
headless=$(realpath "${1:?daubrix-headless}")
hub=$(realpath "${2:?daubrix-hub}")
work=$(mktemp -d)
hub_pid=
cleanup() {
    if [ -n "$hub_pid" ]; then kill "$hub_pid" 2> /dev/null || true; fi
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$hub" --listen 127.0.0.1:0 > "$work/hub.out" 2> "$work/hub.err" &
hub_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/hub.out" && break
    sleep 0.05
done
address=$(sed -n 's/^listening on //p' "$work/hub.out")
[ -n "$address" ] || { echo "hub play: the hub did not start" >&2; cat "$work/hub.err" >&2; exit 1; }

frames=${FRAMES:-400}
"$headless" --host --hub "$address" --frames "$frames" --seed 1 --record "$work/host.replay" \
    --data-dir "$work" > "$work/host.out" &
host_pid=$!
code=
for _ in $(seq 200); do
    code=$(sed -nE 's/^\{"room":"([A-Z0-9-]+)"\}$/\1/p' "$work/host.out")
    [ -n "$code" ] && break
    sleep 0.05
done
[ -n "$code" ] || { echo "hub play: the host was given no room" >&2; exit 1; }
mkdir "$work/guest"
"$headless" --join "$code" --hub "$address" --frames "$frames" --seed 2 \
    --record "$work/guest.replay" --data-dir "$work/guest" > "$work/guest.out" &
guest_pid=$!
status=0
wait "$host_pid" || status=1
wait "$guest_pid" || status=1
hash_of() { sed -nE 's/.*"stateHash":"([0-9a-f]{16})".*"done":true.*/\1/p' "$1"; }
host_hash=$(hash_of "$work/host.out")
guest_hash=$(hash_of "$work/guest.out")
if [ "$status" != 0 ] || [ -z "$host_hash" ] || [ "$host_hash" != "$guest_hash" ]; then
    echo "hub play: the two games did not end alike" >&2
    cat "$work/host.out" "$work/guest.out" >&2
    exit 1
fi
if ! cmp -s "$work/host.replay" "$work/guest.replay"; then
    echo "hub play: the two replays differ" >&2
    exit 1
fi
replayed=$("$headless" --replay "$work/host.replay" --trace --data-dir "$work" | tail -n 1)
if [[ "$replayed" != *"\"parted\":0,\"endHash\":\"$host_hash\""* ]]; then
    echo "hub play: the replay does not end in the games' state $host_hash: $replayed" >&2
    exit 1
fi
echo "hub play: room $code, both games end in $host_hash after $frames frames"
