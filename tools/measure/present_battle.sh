#!/usr/bin/env bash
# A battle of four computers in the real game beside the floor program (bench/present_floor
# surface: nothing but a 640x480 picture put into the window surface at 25 frames a second),
# in one run under an X server of its own at 640x480 and at 1920x1080 (no window manager:
# the game's window covers the screen). For each program: share of one core of the whole
# process, of its main thread (which draws and presents) and of the X server (which copies
# what it is handed) while the battle plays. With a second build folder, that build's game
# is measured in the same run, taking turns, for a before and after.
#   tools/measure/present_battle.sh BUILD_DIR [SECONDS] [OTHER_BUILD_DIR] [ROUNDS]
# A build folder, not the program alone: the game plays the tunes that lie beside it (a copy
# without them plays no music). Each figure is the median of ROUNDS (default 2) turns of
# SECONDS (default 20), the programs taking turns within each round.
# Prints a table; the screenshots taken when each measurement starts and ends stay in the
# folder named by PRESENT_BATTLE_SHOTS when it is set.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
other=${3:+$(cd "$3" && pwd)}
rounds=${4:-2}
floor=$build/bench/present_floor
for program in "$build/daubrix" "$floor" ${other:+"$other/daubrix"}; do
    [ -x "$program" ] || { echo "present_battle: no $program (build daubrix and present_floor first)" >&2; exit 1; }
done
for folder in "$build" ${other:+"$other"}; do
    [ -f "$folder/Music01.mid" ] || echo "present_battle: no tunes beside $folder/daubrix: it plays no music" >&2
done
work=$(mktemp -d)
shots=${PRESENT_BATTLE_SHOTS:-$work/shots}
mkdir -p "$shots"
xpid=
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
ticks() { awk '{print $14 + $15}' "$1"; }
share() { echo "($2 - $1) / $(getconf CLK_TCK) / $3 * 100" | bc -l; }

# The X server's own screen of $1 (such as 1920x1080); sets DISPLAY and xpid.
start_x() {
    local fifo=$work/displayfd
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$work/xvfb.log" &
    xpid=$!
    local number
    read -r -t 20 number <"$fifo" || { echo "present_battle: no X server" >&2; exit 1; }
    export DISPLAY=:$number
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "present_battle: the X server does not answer" >&2
    exit 1
}
stop_x() {
    kill "$xpid"
    wait "$xpid" 2>/dev/null || true
    xpid=
}

key() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.25; }
# Whether the screenshot shows the battle: the bar along the bottom of the picture is dark
# purple in a round (the title and the setup screen are light there).
in_battle() {
    local rgb
    rgb=$(convert "$1" -gravity south -crop 40%x1%+0+2 -resize 1x1! -format "%[fx:int(255*r)] %[fx:int(255*g)]" info:)
    read -r r g <<<"$rgb"
    [ "$r" -lt 130 ] && [ "$g" -lt 90 ]
}
# From the title to a battle of four computers: the setup screen's cursor up to PLAYER 1 and
# its kind from human to computer, then down to START. Gives up after $1 seconds.
to_battle() {
    local limit=$1 name=$2 i
    # The logo and the title's wipe.
    sleep 9
    key Return
    sleep 1.5
    key Up; key Up; key Up; key Up; key Return
    key Down; key Down; key Down; key Down; key Return
    for i in $(seq 1 $((limit * 2))); do
        import -window root "$shots/$name-start.png" 2>/dev/null || true
        in_battle "$shots/$name-start.png" && return 0
        sleep 0.5
    done
    return 1
}

# Measures one program for $seconds: prints "process main xserver" in % of a core.
measure() { # name program args...
    local name=$1
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    if [[ $name == floor* ]]; then
        sleep 3
    elif ! to_battle 30 "$name"; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        echo "present_battle: $name never reached a battle (see $shots/$name-start.png)" >&2
        exit 1
    fi
    # The count 3-2-1 and Go! first.
    [[ $name == floor* ]] || sleep 4
    local p0 m0 x0 s0 p1 m1 x1 s1
    p0=$(ticks "/proc/$pid/stat"); m0=$(ticks "/proc/$pid/task/$pid/stat"); x0=$(ticks "/proc/$xpid/stat")
    s0=$(date +%s.%N)
    sleep "$seconds"
    p1=$(ticks "/proc/$pid/stat"); m1=$(ticks "/proc/$pid/task/$pid/stat"); x1=$(ticks "/proc/$xpid/stat")
    s1=$(date +%s.%N)
    local span
    span=$(echo "$s1 - $s0" | bc -l)
    if [[ $name != floor* ]]; then
        import -window root "$shots/$name-end.png" 2>/dev/null || true
        in_battle "$shots/$name-end.png" || echo "present_battle: $name left the battle while measured (see $shots/$name-end.png)" >&2
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(share "$p0" "$p1" "$span") $(share "$m0" "$m1" "$span") $(share "$x0" "$x1" "$span")"
}

median() { tr ' ' '\n' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
range() { tr ' ' '\n' | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f-%.2f", lo, hi}'; }

printf '| screen | program | process %% (median, range) | main thread %% | X server %% | process / floor | main / floor | X server / floor\x27s |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for screen in 640x480 1920x1080; do
    start_x "$screen"
    declare -A process=() main=() xserver=()
    names=(floor game)
    names+=(game-nomusic)
    [ -n "$other" ] && names+=(other other-nomusic)
    for round in $(seq 1 "$rounds"); do
        for name in "${names[@]}"; do
            case $name in
                floor) set -- "$floor" surface ;;
                game) set -- "$build/daubrix" ;;
                game-nomusic) set -- "$build/daubrix" --nomusic ;;
                other) set -- "$other/daubrix" ;;
                other-nomusic) set -- "$other/daubrix" --nomusic ;;
            esac
            read -r p m x < <(measure "$name-$screen-$round" "$@")
            process[$name]="${process[$name]:-} $p"
            main[$name]="${main[$name]:-} $m"
            xserver[$name]="${xserver[$name]:-} $x"
        done
    done
    stop_x
    fp=$(echo "${process[floor]}" | median)
    fx=$(echo "${xserver[floor]}" | median)
    for name in "${names[@]}"; do
        label=$name
        [ "$name" = game ] && label="game ($build)"
        [ "$name" = game-nomusic ] && label="game ($build) --nomusic"
        [ "$name" = other ] && label="game ($other)"
        [ "$name" = other-nomusic ] && label="game ($other) --nomusic"
        p=$(echo "${process[$name]}" | median)
        m=$(echo "${main[$name]}" | median)
        x=$(echo "${xserver[$name]}" | median)
        printf '| %s | %s | %.2f (%s) | %.2f (%s) | %.2f (%s) | %.2f | %.2f | %.2f |\n' "$screen" "$label" \
            "$p" "$(echo "${process[$name]}" | range)" "$m" "$(echo "${main[$name]}" | range)" \
            "$x" "$(echo "${xserver[$name]}" | range)" \
            "$(echo "$p / $fp" | bc -l)" "$(echo "$m / $fp" | bc -l)" "$(echo "$x / $fx" | bc -l)"
    done
    unset process main xserver
done
