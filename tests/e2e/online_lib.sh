# shellcheck shell=bash
# What the online end-to-end scripts share, on top of e2e_lib.sh: a real hub on a free port
# of this machine, real games each with a home (data folder, lock, trace) of its own, and
# typing a room's code as a player does. The caller sets `out` and `game`; games started
# here are stopped when the script ends.
# shellcheck disable=SC2154  # out and game are the caller's

hub_pid=
pids=()
declare -A window pid_of
online_cleanup() {
    for p in "${pids[@]}" $hub_pid; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap online_cleanup EXIT

# start_hub PROGRAM: the hub on 127.0.0.1, a port the system picks; sets `address`. (The
# port the system gives its UDP may be taken for TCP, where its WebSocket listens: the hub
# then ends at once, and another try gets another port.)
start_hub() {
    local try
    address=
    for try in 1 2 3; do
        "$1" --listen 127.0.0.1:0 >"$out/hub.out" 2>"$out/hub.err" &
        hub_pid=$!
        for _ in $(seq 100); do
            grep -q '^listening on ' "$out/hub.out" && break
            kill -0 "$hub_pid" 2>/dev/null || break
            sleep 0.05
        done
        address=$(sed -n 's/^listening on //p' "$out/hub.out")
        [ -n "$address" ] && return 0
        echo "e2e: the hub's try $try did not start: $(cat "$out/hub.err")" >&2
        kill "$hub_pid" 2>/dev/null
        wait "$hub_pid" 2>/dev/null
    done
    fail "the hub did not start: $(cat "$out/hub.err")"
}

# start_game NAME: a game with a home of its own on the hub, its trace in $out/NAME.jsonl,
# its window (once mapped) in window[NAME].
start_game() {
    local home=$out/$1
    mkdir -p "$home/config" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
        SDL_DISKAUDIOFILE=$out/$1.raw DAUBRIX_TRACE_FILE=$out/$1.jsonl \
        "$game" --window --hub "$address" >"$out/$1.out" 2>"$out/$1.err" &
    pids+=($!)
    pid_of[$1]=$!
    window[$1]=$(window_of "$1") || fail "the $1's window did not appear"
}
# on NAME: the trace and the process the waits look at; its window (if it has one) takes
# the keys.
on() {
    trace=$out/$1.jsonl
    pid=${pid_of[$1]}
    if [ -n "${window[$1]:-}" ]; then xdotool windowfocus --sync "${window[$1]}" 2>/dev/null; fi
}
# window_of NAME: the game's window, once it is mapped.
window_of() {
    local w
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --pid "${pid_of[$1]}" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
shot_of() { import -window "${window[$1]}" "$out/$2.png" 2>/dev/null || fail "no screenshot $2"; }

on_setup='"scene":10,.*"menu":\{"phase":1,'
# room_with SEATS: the room's screen taking keys, its seats as the trace lists them (0 open,
# 1 this game's, 2 another game's, 3 the computer).
room_with() { echo '"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"room",.*"seats":\['"$1"'\]'; }
in_match='"scene":12,'

# room_code: the code of the room the game followed ($trace) is in.
room_code() { grep -oE '"code":"[A-Z0-9]{4}-[A-Z0-9]{4}"' "$trace" | tail -n 1 | cut -d'"' -f4; }
# host_room: the game followed goes from its title to a room it hosts (H on the setup
# screen); sets `code`.
host_room() {
    wait_for_trace "$on_title" 30 "the $1's title menu"
    key Return
    wait_for_trace "$on_setup" 10 "the $1's setup screen"
    key h
    wait_for_trace "$(room_with 1,0,0,0)" 15 "the $1's room"
    code=$(room_code)
    [ -n "$code" ] || fail "the $1's trace shows no room code"
}
# join_room NAME CODE: the game followed goes from its title to the room (J on the setup
# screen, the code typed as a player types it: lower case, with its dash, then Return).
join_room() {
    local typed=${2,,} i k
    wait_for_trace "$on_title" 30 "the $1's title menu"
    key Return
    wait_for_trace "$on_setup" 10 "the $1's setup screen"
    key j
    wait_for_trace '"scene":20,.*"menu":\{"phase":1,.*"room":\{"mode":"typing","typed":""' 10 "the $1's empty code field"
    for ((i = 0; i < ${#typed}; i++)); do
        k=${typed:i:1}
        [ "$k" = "-" ] && k=minus
        key "$k"
    done
    key Return
}
# replay_of NAME: the newest replay in the game's data folder.
replay_of() { find "$out/$1" -name '*.replay' | sort | tail -n 1; }
