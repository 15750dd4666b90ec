#!/usr/bin/env bash
# What the sound costs in the real game, side by side in one run under Xvfb at 640x480:
# the game with each soundfont as the system's, against the floor (--nomusic, --nosound).
# For each run: the title (after its tune has come in), a battle (PLAYER 1 idle against
# three computer painters) and the game paused with P; in each phase the share of one core
# of the whole process and of its audio threads (SDL's mixing thread and the renderer of
# the tunes), voluntary wake-ups a second of all its threads, resident memory now and at
# its highest. The battle's sound is kept (SDL's disk driver) for tools/measure/mix_report.py.
#   tools/measure/sound_figures.sh DAUBRIX OUT_DIR [SECONDS] [LABEL=SDL_SOUNDFONTS-or-option ...]
# (BATTLE_SECONDS sets the battle's window apart, for a longer recording.)
# Labels: a path runs the game with SDL_SOUNDFONTS set to it (as if the system's default
# were that soundfont); --nomusic and --nosound run the floor; "default" the system's.
set -uo pipefail
game=$1
out=$2
seconds=${3:-20}
shift 3 || shift $#
[ $# -gt 0 ] || set -- timgm6mb=default nomusic=--nomusic nosound=--nosound
mkdir -p "$out"
ticks=$(getconf CLK_TCK)

# sample PID: "process_ticks audio_ticks wakeups" now
sample() {
    local pid=$1 all=0 audio=0 wake=0 t name st sw
    for t in "/proc/$pid/task/"*; do
        name=$(cat "$t/comm" 2>/dev/null) || continue
        st=$(sed 's/^.*) //' "$t/stat" 2>/dev/null | awk '{print $12 + $13}') || continue
        sw=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null)
        all=$((all + st))
        case $name in SDLAudio*|daubrix-tune*) audio=$((audio + st)) ;; esac
        wake=$((wake + ${sw:-0}))
    done
    echo "$all $audio $wake"
}
# phase NAME PID [SECONDS]: one measured window, $seconds long unless told
phase() {
    local a b s0 s1
    read -r -a a <<<"$(sample "$2")"; s0=$(date +%s.%N)
    sleep "${3:-$seconds}"
    read -r -a b <<<"$(sample "$2")"; s1=$(date +%s.%N)
    local rss hwm
    rss=$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$2/status")
    hwm=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$2/status")
    awk -v n="$1" -v t="$ticks" -v d="$(echo "$s1 - $s0" | bc -l)" -v p="$((b[0] - a[0]))" \
        -v au="$((b[1] - a[1]))" -v w="$((b[2] - a[2]))" -v r="$rss" -v h="$hwm" \
        'BEGIN { printf "%s: cpu %.2f %%, audio threads %.2f %%, wake-ups %.0f /s, rss %s MB (highest %s)\n", n, p / t / d * 100, au / t / d * 100, w / d, r, h }'
}

for spec in "$@"; do
    label=${spec%%=*}
    what=${spec#*=}
    home=$out/$label
    rm -rf "$home"
    mkdir -p "$home/config" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    exec 3>"$home/display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 1 50); do [ -s "$home/display" ] && break; sleep 0.1; done
    args=(--window)
    fonts=
    case $what in
        default) ;;
        --*) args+=("$what") ;;
        *) fonts=$what ;;
    esac
    (
        # shellcheck disable=SC2030  # the game's own environment, in its subshell
        DISPLAY=:$(cat "$home/display")
        export DISPLAY HOME=$home XDG_CONFIG_HOME=$home/config \
            XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
            SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$home/battle.raw
        [ -n "$fonts" ] && export SDL_SOUNDFONTS=$fonts
        exec "$game" "${args[@]}"
    ) >"$home/out" 2>"$home/err" &
    pid=$!
    # shellcheck disable=SC2031  # the same display, for the measuring tools
    DISPLAY=:$(cat "$home/display")
    export DISPLAY
    sleep 12  # the logo, then the title and its tune
    echo "== $label ($what)"
    phase title "$pid"
    window=$(xdotool search --classname daubrix | head -1)
    xdotool key --window "$window" Return
    sleep 2
    xdotool key --window "$window" Return
    sleep 6  # the canvas, the countdown
    phase battle "$pid" "${BATTLE_SECONDS:-$seconds}"
    xdotool key --window "$window" p
    sleep 2
    phase paused "$pid"
    # the battle's sound as far as the pause (the device closed then; opened again on
    # resuming, the disk driver starts a new file)
    cp "$home/battle.raw" "$home/battle-kept.raw"
    xdotool key --window "$window" p
    sleep 1
    kill -TERM "$pid"
    wait "$pid"
    kill "$xvfb"
    grep -v '^CRITICAL' "$home/err" | sed 's/^/  said: /'
done
