# shellcheck shell=bash
# Networks of this machine's own for online play over real sockets: the hub in a network
# namespace of its own, each seat in another, and between each seat and the hub a wire
# that delays, jitters and loses packets each way (vde_switch + wirefilter: this kernel
# has no netem). Sourced by tests/netns/ and tools/net_real_measure.sh.
#
#   netns_missing               why namespaces cannot be made here (empty: they can)
#   netns_up SEATS WIRE         the hub's namespace and SEATS seats' (1 to 8); WIRE is
#                               delay=MS,jitter=MS,loss=PERCENT for each way of each wire
#                               (a game's message to another crosses two wires)
#   netns_run NS COMMAND...     runs COMMAND in namespace NS (hub, seat1, seat2, ...)
#   netns_block_udp NS          that seat's UDP to the hub is dropped (nftables)
#   netns_down                  stops everything netns_up started and removes it all
#
# The hub's address is 10.77.0.1 (NETNS_HUB_IP), seat n's 10.77.0.(10+n). Every process
# is started here by id and stopped by id; a run that was killed outright (SIGKILL) is
# cleared by the next one: each run keeps its namespaces' names and its daemons' pid
# files in /run/daubrix-netns/RUN, RUN being the pid of the shell that made them.

NETNS_STATE_ROOT=${NETNS_STATE_ROOT:-/run/daubrix-netns}
NETNS_HUB_IP=10.77.0.1
NETNS_TAG=
NETNS_DIR=

netns_missing() {
    if [ "$(id -u)" -ne 0 ]; then echo "not root"; return; fi
    local tool
    for tool in ip vde_switch wirefilter; do
        command -v "$tool" > /dev/null || { echo "no $tool (tools/deps.sh --test)"; return; }
    done
    [ -c /dev/net/tun ] || { echo "no /dev/net/tun"; return; }
    local probe="dbxprobe$$" dir
    if ! ip netns add "$probe" 2> /dev/null; then
        echo "network namespaces cannot be made here"
        return
    fi
    # A switch's tap in it, as netns_up makes them (a container may give no tap devices).
    dir=$(mktemp -d)
    ip netns exec "$probe" vde_switch -t tap0 -s "$dir/probe.sock" -d -p "$dir/probe.pid" \
        > /dev/null 2>&1 || true
    local _ made=
    for _ in $(seq 20); do
        ip netns exec "$probe" ip link show tap0 > /dev/null 2>&1 && { made=1; break; }
        sleep 0.05
    done
    netns_stop_pidfile "$dir/probe.pid" vde_switch
    ip netns del "$probe" 2> /dev/null || true
    rm -rf "$dir"
    [ -n "$made" ] || echo "no tap device can be made in a namespace here"
}

# Stops a process this run started, by the pid in FILE, if it is still the program named.
netns_stop_pidfile() {
    local file=$1 program=$2 pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file" 2> /dev/null || true)
    [ -n "$pid" ] || return 0
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q "$program"; then
        kill "$pid" 2> /dev/null || true
    fi
}

# Removes what the run whose state folder is DIR made: the processes in its namespaces,
# its wires and switches, its namespaces.
netns_clear_dir() {
    local dir=$1 ns pid
    for file in "$dir"/wire*.pid; do netns_stop_pidfile "$file" wirefilter; done
    if [ -f "$dir/namespaces" ]; then
        while read -r ns; do
            for pid in $(ip netns pids "$ns" 2> /dev/null); do kill "$pid" 2> /dev/null || true; done
        done < "$dir/namespaces"
    fi
    for file in "$dir"/switch*.pid; do netns_stop_pidfile "$file" vde_switch; done
    sleep 0.2
    if [ -f "$dir/namespaces" ]; then
        while read -r ns; do
            for pid in $(ip netns pids "$ns" 2> /dev/null); do kill -9 "$pid" 2> /dev/null || true; done
            ip netns del "$ns" 2> /dev/null || true
        done < "$dir/namespaces"
    fi
    rm -rf "$dir"
}

# What earlier runs left when they were killed outright: their shell is gone.
netns_clear_stale() {
    local dir owner
    [ -d "$NETNS_STATE_ROOT" ] || return 0
    for dir in "$NETNS_STATE_ROOT"/*; do
        [ -d "$dir" ] || continue
        owner=${dir##*/}
        if ! kill -0 "$owner" 2> /dev/null; then netns_clear_dir "$dir"; fi
    done
}

# The wirefilter options for delay=MS,jitter=MS,loss=PERCENT.
netns_wire_options() {
    local spec=$1 delay=0 jitter=0 loss=0 part key value
    IFS=, read -ra parts <<< "$spec"
    for part in "${parts[@]}"; do
        key=${part%%=*}
        value=${part#*=}
        case $key in
            delay) delay=$value ;;
            jitter) jitter=$value ;;
            loss) loss=$value ;;
            *) echo "netns: unknown wire key \"$key\" (delay, jitter, loss)" >&2; return 2 ;;
        esac
    done
    # Uniformly spread, as the simulated network's jitter is.
    echo "-d ${delay}+${jitter}U -l $loss"
}

netns_add() {
    ip netns add "$1"
    echo "$1" >> "$NETNS_DIR/namespaces"
    ip netns exec "$1" ip link set lo up
}

# A switch in namespace NS whose tap there has ADDRESS; its socket is DIR/NAME.sock.
netns_switch() {
    local ns=$1 name=$2 address=$3
    ip netns exec "$ns" vde_switch -t tap0 -s "$NETNS_DIR/$name.sock" -d -p "$NETNS_DIR/switch-$name.pid" \
        > /dev/null 2>&1
    local _
    for _ in $(seq 50); do
        ip netns exec "$ns" ip link show tap0 > /dev/null 2>&1 && break
        sleep 0.05
    done
    ip netns exec "$ns" ip addr add "$address/24" dev tap0
    ip netns exec "$ns" ip link set tap0 up
}

netns_up() {
    local seats=$1 wire=$2 options n
    options=$(netns_wire_options "$wire") || return 2
    netns_clear_stale
    NETNS_TAG="dbx$$"
    NETNS_DIR="$NETNS_STATE_ROOT/$$"
    mkdir -p "$NETNS_DIR"
    : > "$NETNS_DIR/namespaces"
    netns_add "$NETNS_TAG-hub"
    netns_switch "$NETNS_TAG-hub" hub "$NETNS_HUB_IP"
    for n in $(seq 1 "$seats"); do
        netns_add "$NETNS_TAG-seat$n"
        netns_switch "$NETNS_TAG-seat$n" "seat$n" "10.77.0.$((10 + n))"
        # shellcheck disable=SC2086 # the options are words
        wirefilter -v "$NETNS_DIR/seat$n.sock:$NETNS_DIR/hub.sock" $options \
            --daemon --pidfile "$NETNS_DIR/wire$n.pid" > /dev/null 2>&1
    done
}

netns_run() {
    local ns=$1
    shift
    ip netns exec "$NETNS_TAG-$ns" "$@"
}

netns_block_udp() {
    command -v nft > /dev/null || { echo "netns: no nft (tools/deps.sh --test)" >&2; return 2; }
    netns_run "$1" nft -f - << EOF
table inet daubrix_block {
    chain out {
        type filter hook output priority 0; policy accept;
        ip daddr $NETNS_HUB_IP meta l4proto udp counter drop
    }
}
EOF
}

netns_down() {
    [ -n "$NETNS_DIR" ] && [ -d "$NETNS_DIR" ] && netns_clear_dir "$NETNS_DIR"
    NETNS_DIR=
    return 0
}
