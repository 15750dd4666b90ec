#!/usr/bin/env bash
# Figures of online play over real sockets on this machine, to set beside the simulated
# network's (tools/net_sim_measure.sh): a real daubrix-hub in a network namespace of its
# own, each seat's game in another, and between each seat and the hub a wire (vde_switch +
# wirefilter) that delays, jitters and loses packets each way. MATCHES matches of four
# seats, ROOMS at once, FRAMES frames each, every game pressing keys of its own (from the
# match's seed); the figures are those of the simulated network's measure: matches whose
# games did not agree (state, replay file, the replay played offline), stalls per 1000
# frames, the share of frames waited, the mean and the longest rollback.
#   tools/net_real_measure.sh WIRE [BUILD]
# WIRE is delay=MS,jitter=MS,loss=PERCENT for each way of the wire between a game and the
# hub, as --net-sim's SPEC is for each link (a game's message to another crosses two).
# BUILD: the folder with daubrix-headless and daubrix-hub (build). MATCHES (20), ROOMS (4),
# FRAMES (2000); KEEP=DIR keeps each match's outputs there. BROWSERS=2: seats 3 and 4 are the browser version in headless Chromium
# (build-web/site, its driver from tools/web_test.sh), joining over the hub's WebSocket, or
# with RTC=1 over a WebRTC data channel through the hub's gateway (tools/rtc_gateway.sh, or
# RTC_GATEWAY), which runs beside the hub in its namespace.
# Needs root (namespaces); everything it made is removed when it ends, however it ends.
set -euo pipefail
wire=${1:?a wire, e.g. delay=25,jitter=10,loss=1}
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${2:-build}")
headless=$build/daubrix-headless
hub=$build/daubrix-hub
matches=${MATCHES:-20}
rooms=${ROOMS:-4}
frames=${FRAMES:-2000}
browsers=${BROWSERS:-0}
# shellcheck source=tests/netns/netns_lib.sh
. tests/netns/netns_lib.sh
missing=$(netns_missing)
[ -z "$missing" ] || { echo "net real measure: $missing" >&2; exit 2; }
if [ ! -x "$headless" ] || [ ! -x "$hub" ]; then
    echo "net real measure: no $headless or $hub" >&2
    exit 2
fi
if [ "$browsers" != 0 ]; then
    site=${DAUBRIX_SITE:-$root/build-web/site}
    modules=${DAUBRIX_WEB_MODULES:-$root/build-web/npm/node_modules}
    if [ ! -f "$site/index.html" ] || [ ! -d "$modules/puppeteer-core" ]; then
        echo "net real measure: no browser build (tools/web_test.sh makes it)" >&2
        exit 2
    fi
fi

work=$(mktemp -d)
jobs_started=()
finish() {
    local pid
    for pid in "${jobs_started[@]}"; do kill "$pid" 2> /dev/null || true; done
    netns_down
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

netns_up 4 "$wire"
netns_run hub "$hub" --listen "$NETNS_HUB_IP:0" > "$work/hub.out" 2> "$work/hub.err" &
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/hub.out" && break
    sleep 0.05
done
address=$(sed -n 's/^listening on //p' "$work/hub.out")
[ -n "$address" ] || { echo "net real measure: the hub did not start" >&2; cat "$work/hub.err" >&2; exit 1; }

rtc=
if [ "${RTC:-0}" != 0 ]; then
    gateway=${RTC_GATEWAY:-$root/tools/rtc_gateway.sh}
    [ -x "$gateway" ] || { echo "net real measure: no WebRTC gateway at $gateway" >&2; exit 2; }
    netns_run hub "$gateway" --listen "$NETNS_HUB_IP:0" --hub "$address" --ice-address "$NETNS_HUB_IP" \
        > "$work/rtc.out" 2> "$work/rtc.err" &
    for _ in $(seq 200); do
        grep -q '^listening on ' "$work/rtc.out" && break
        sleep 0.05
    done
    rtc=$(sed -n 's/^listening on //p' "$work/rtc.out")
    [ -n "$rtc" ] || { echo "net real measure: the gateway did not start" >&2; cat "$work/rtc.err" >&2; exit 1; }
    rtc="&rtc=$rtc"
fi
if [ "$browsers" != 0 ]; then
    # Each browser seat's namespace serves the page to itself.
    for n in 3 4; do
        netns_run "seat$n" python3 tools/web_server.py "$site" 0 > "$work/site$n.out" 2> /dev/null &
    done
    for n in 3 4; do
        for _ in $(seq 100); do
            grep -q 'port [0-9]' "$work/site$n.out" && break
            sleep 0.05
        done
    done
fi

# One match in one room: seat 1 hosts, the others join with its code; the games' outcome
# lines go to DIR/N.out.
play_match() {
    local match=$1 dir=$work/match$1 code="" n status=0
    mkdir -p "$dir"
    for n in 1 2 3 4; do mkdir -p "$dir/data$n"; done
    netns_run seat1 "$headless" --host --hub "$address" --seats 4 --frames "$frames" \
        --seed "$((match * 4 + 1))" --record "$dir/1.replay" --data-dir "$dir/data1" \
        > "$dir/1.out" 2> "$dir/1.err" &
    local pids=($!)
    for _ in $(seq 400); do
        code=$(sed -nE 's/^\{"room":"([A-Z0-9-]+)"\}$/\1/p' "$dir/1.out")
        [ -n "$code" ] && break
        sleep 0.05
    done
    [ -n "$code" ] || { echo "match $match: the host was given no room" > "$dir/problem"; wait; return; }
    for n in 2 3 4; do
        if [ "$browsers" != 0 ] && [ "$n" -ge 3 ]; then
            local port
            port=$(sed -nE 's/.*port ([0-9]+).*/\1/p' "$work/site$n.out" | head -n 1)
            netns_run "seat$n" env DAUBRIX_WEB_MODULES="$modules" node tests/netns/browser_seat.mjs \
                "http://127.0.0.1:$port/?hub=$address$rtc#room=${code,,}" "$frames" "$((match * 4 + n))" \
                > "$dir/$n.out" 2> "$dir/$n.err" &
        else
            netns_run "seat$n" "$headless" --join "$code" --hub "$address" --frames "$frames" \
                --seed "$((match * 4 + n))" --record "$dir/$n.replay" --data-dir "$dir/data$n" \
                > "$dir/$n.out" 2> "$dir/$n.err" &
        fi
        pids+=($!)
    done
    for n in "${pids[@]}"; do wait "$n" || status=1; done
    echo "$status" > "$dir/status"
}

# Whether a match's games agree: every one done, one state, the desktop seats' replay
# files alike, and the host's replay played offline ends in that state.
judge_match() {
    local dir=$1 hash="" n h
    for n in 1 2 3 4; do
        # A browser seat's match goes on past the last frame: its state is the hub's to
        # compare (every 25 frames; a difference stops every seat's match).
        if grep -q '"browser":true' "$dir/$n.out" 2> /dev/null; then
            grep -q '"stopped":false.*"done":true' "$dir/$n.out" || { echo "browser seat $n did not end its match"; return; }
            continue
        fi
        h=$(sed -nE 's/.*"stateHash":"([0-9a-f]{16})".*"done":true.*/\1/p' "$dir/$n.out" 2> /dev/null)
        [ -n "$h" ] || { echo "seat $n did not end its match"; return; }
        [ -z "$hash" ] || [ "$h" = "$hash" ] || { echo "seat $n ends in $h, seat 1 in $hash"; return; }
        hash=$h
    done
    for n in 2 3 4; do
        [ -f "$dir/$n.replay" ] || continue
        cmp -s "$dir/1.replay" "$dir/$n.replay" || { echo "seat $n's replay differs"; return; }
    done
    local replayed
    replayed=$("$headless" --replay "$dir/1.replay" --trace --data-dir "$dir/data1" | tail -n 1)
    [[ "$replayed" == *"\"parted\":0,\"endHash\":\"$hash\""* ]] ||
        { echo "the replay does not end in $hash"; return; }
    echo agree
}

room_runner() {
    local first=$1 match
    for ((match = first; match <= matches; match += rooms)); do play_match "$match"; done
}
for r in $(seq 1 "$rooms"); do
    room_runner "$r" &
    jobs_started+=($!)
done
for pid in "${jobs_started[@]}"; do wait "$pid" || true; done
jobs_started=()

if [ -n "${KEEP:-}" ]; then
    mkdir -p "$KEEP"
    for dir in "$work"/match*; do cp -r "$dir" "$KEEP/"; done
fi
disagree=0
for dir in "$work"/match*; do
    verdict=$(judge_match "$dir")
    if [ "$verdict" != agree ]; then
        disagree=$((disagree + 1))
        echo "${dir##*/}: $verdict" >&2
        for n in 1 2 3 4; do tail -n 3 "$dir/$n.out" "$dir/$n.err" >&2 2> /dev/null || true; done
    fi
done
echo "wire: $wire each way ($(netns_wire_options "$wire")), browsers: $browsers"
if [ "$browsers" != 0 ]; then
    echo "the pages' links: $(cat "$work"/match*/[34].out | sed -nE 's/.*"link":"the hub over (a WebRTC data channel|its WebSocket)[^"]*".*/\1/p' | sort | uniq -c | tr -s ' \n' ' ')"
fi
cat "$work"/match*/[1-4].out | awk -v matches="$matches" -v disagree="$disagree" '
    /"done":/ {
        match($0, /"frame":[0-9]+/); frames += substr($0, RSTART + 8, RLENGTH - 8)
        match($0, /"rollbacks":[0-9]+/); rollbacks += substr($0, RSTART + 12, RLENGTH - 12)
        match($0, /"framesReplayed":[0-9]+/); replayed += substr($0, RSTART + 17, RLENGTH - 17)
        match($0, /"longestRollback":[0-9]+/); l = substr($0, RSTART + 18, RLENGTH - 18) + 0
        if (l > longest) longest = l
        match($0, /"stalls":[0-9]+/); stalls += substr($0, RSTART + 9, RLENGTH - 9)
        match($0, /"stalledTicks":[0-9]+/); waited += substr($0, RSTART + 15, RLENGTH - 15)
        match($0, /"roundTripMs":[0-9]+/); rtt += substr($0, RSTART + 14, RLENGTH - 14)
        match($0, /"inputDelay":[0-9]+/); delay += substr($0, RSTART + 13, RLENGTH - 13)
        games += 1
    }
    END {
        printf "matches %d, games %d, frames %d\n", matches, games, frames
        printf "matches whose games disagree: %d\n", disagree
        printf "stalls per 1000 frames: %.3f; frames waited: %.3f %%\n", stalls * 1000 / frames, waited * 100 / (frames + waited)
        printf "rollbacks %d, mean %.2f frames, longest %d\n", rollbacks, rollbacks ? replayed / rollbacks : 0, longest
        printf "round trip to the hub (the games own measure): mean %.1f ms; input delay mean %.2f frames\n", games ? rtt / games : 0, games ? delay / games : 0
    }'
[ "$disagree" -eq 0 ]
