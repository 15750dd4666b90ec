#!/usr/bin/env bash
# Games that leave a room on a real hub (over UDP on this machine) and come back, and one
# that watches: a host and two guests play; the first guest's link drops for 7 s mid-match
# (the computer plays its seat once the hub has heard nothing of it for 5 s) and it comes
# back by itself; the second guest's game is killed mid-match and started again with the
# room's code and its rejoin token; a watcher watches from the start. All of them must end
# in the same state with byte-identical replays.
#   tools/hub_rejoin_test.sh HEADLESS HUB
set -euo pipefail
headless=$(realpath "${1:?daubrix-headless}")
hub=$(realpath "${2:?daubrix-hub}")
work=$(mktemp -d)
hub_pid=
pids=()
cleanup() {
    for pid in "${pids[@]}" "$hub_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2> /dev/null || true; fi
    done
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
[ -n "$address" ] || { echo "hub rejoin: the hub did not start" >&2; cat "$work/hub.err" >&2; exit 1; }

# Waits until FILE has a line matching the extended regex; prints its first group.
wait_for() {
    local file=$1 pattern=$2 found=
    for _ in $(seq 600); do
        found=$(sed -nE "s/$pattern/\1/p" "$file" | head -n 1)
        [ -n "$found" ] && break
        sleep 0.05
    done
    echo "$found"
}

frames=${FRAMES:-700}
play() { # NAME, then the options
    local name=$1
    shift
    mkdir -p "$work/$name"
    "$headless" --hub "$address" --frames "$frames" --record "$work/$name.replay" \
        --data-dir "$work/$name" "$@" > "$work/$name.out" &
    pids+=($!)
}
play host --host --seats 3 --seed 1
code=$(wait_for "$work/host.out" '^\{"room":"([A-Z0-9-]+)"\}$')
[ -n "$code" ] || { echo "hub rejoin: the host was given no room" >&2; exit 1; }
play watcher --watch "$code"
play away --join "$code" --seed 2 --drop-at 150:7
play killed --join "$code" --seed 3 --drop-at 250:600
killed_pid=${pids[-1]}
token=$(wait_for "$work/killed.out" '^\{"token":"([0-9a-f]{16})"\}$')
dropped=$(wait_for "$work/killed.out" '^\{"dropped":([0-9]+)\}$')
if [ -z "$token" ] || [ -z "$dropped" ]; then
    echo "hub rejoin: the second guest never dropped" >&2
    exit 1
fi
sleep 6
# As if it had crashed: nothing of it is left but the code and the token.
kill -KILL "$killed_pid"
wait "$killed_pid" 2> /dev/null || true
mv "$work/killed.out" "$work/killed-first.out"
play killed --join "$code" --token "$token" --seed 3

status=0
for pid in "${pids[@]}"; do
    [ "$pid" = "$killed_pid" ] && continue
    wait "$pid" || status=1
done
pids=()
hash_of() { sed -nE 's/.*"stateHash":"([0-9a-f]{16})".*"done":true.*/\1/p' "$work/$1.out"; }
host_hash=$(hash_of host)
for name in host watcher away killed; do
    if [ "$status" != 0 ] || [ -z "$host_hash" ] || [ "$(hash_of "$name")" != "$host_hash" ]; then
        echo "hub rejoin: the games did not end alike ($name)" >&2
        tail -n 3 "$work"/*.out >&2
        exit 1
    fi
    if ! cmp -s "$work/host.replay" "$work/$name.replay"; then
        echo "hub rejoin: the replays of host and $name differ" >&2
        exit 1
    fi
done
if ! grep -q '"rejoins":1,' "$work/away.out"; then
    echo "hub rejoin: the guest whose link dropped did not come back by itself" >&2
    cat "$work/away.out" >&2
    exit 1
fi
echo "hub rejoin: room $code, host, watcher and two guests back from away end in $host_hash after $frames frames"
