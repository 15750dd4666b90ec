# shellcheck shell=bash
# What the end-to-end scripts share: screenshots of the real game compared, with a
# tolerance, with the same screens drawn by daubrix-headless, waiting for a screen rather
# than sleeping a fixed time, and real key presses through the X server.
# The caller sets `out` (the output folder) and `pid` (the game's process) and defines
# region_NAME for every screen it waits for (the part of that screen that stands still);
# references are $out/ref-NAME.png. Scripts that wait on the game's own account of what it
# is doing set `trace` to a file and start the game with DAUBRIX_TRACE_FILE naming it.
# shellcheck disable=SC2154  # out is the caller's

fail() { echo "e2e: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
shot() { import -window root "$out/$1.png" 2>/dev/null || fail "no screenshot $1"; }
# Root-mean-square difference of two pictures, 0 (same) to 1.
distance() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }
share_of_white() {
    convert "$1" -fuzz 8% -fill black +opaque white -fill white -opaque white \
        -colorspace gray -format "%[fx:mean]" info:
}
# How far a screenshot's region is from the reference's, 0 (same) to 1.
region_distance() {
    local region_var=region_$2
    local region=${!region_var}
    convert "$1" -crop "$region" +repage "$out/crop-a.png"
    convert "$out/ref-$2.png" -crop "$region" +repage "$out/crop-b.png"
    distance "$out/crop-a.png" "$out/crop-b.png"
}
# Takes screenshots until one shows the screen named (its still part within a small
# tolerance of the reference: the scrolling paper shows through), for at most $3 seconds.
wait_for() {
    local name=$1 file=$2 limit=$3 d
    for _ in $(seq 1 $((limit * 4))); do
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for the $name: $(cat "$out/stderr.txt")"
        shot "$file"
        d=$(region_distance "$out/$file.png" "$name")
        echo "e2e: $file against the $name: $d" >>"$out/distances.txt"
        above 0.08 "${d:-1}" && return 0
        sleep 0.25
    done
    fail "no $name screen within $limit s (see $out/$file.png, $out/distances.txt)"
}
# The screen named is up now and was not left (one screenshot, no waiting).
still_on() {
    local d
    kill -0 "$pid" 2>/dev/null || fail "the game ended on the $1: $(cat "$out/stderr.txt")"
    shot "$2"
    d=$(region_distance "$out/$2.png" "$1")
    echo "e2e: $2 against the $1: $d" >>"$out/distances.txt"
    above 0.08 "${d:-1}" || fail "the $1 screen is gone (see $out/$2.png, $out/distances.txt)"
}
# need COMMAND...: every tool named is there, or the test fails saying which is missing
# (tools/deps.sh --test installs them all).
need() {
    local c
    for c in "$@"; do
        command -v "$c" >/dev/null 2>&1 || fail "$c is missing: tools/deps.sh --test installs what the tests need"
    done
}
need xdotool import convert compare xdpyinfo xwininfo xprop sox bc awk

# The game's trace ($trace, one JSON line a frame, the headless --trace format; the game
# writes it when DAUBRIX_TRACE_FILE names it).
now_ms() { echo $(($(date +%s%N) / 1000000)); }
last_trace_line() { tail -n 1 "$trace" 2>/dev/null; }
# The frame the game last finished (0 before the first).
trace_frame() {
    local line
    line=$(last_trace_line)
    if [[ $line =~ ^\{\"frame\":([0-9]+), ]]; then echo "${BASH_REMATCH[1]}"; else echo 0; fi
}
# trace_mark: where the trace ends now, for trace_since.
trace_mark() { stat -c %s "$trace" 2>/dev/null || echo 0; }
# trace_since MARK PATTERN: true when a line written after MARK matches PATTERN. (grep -c
# reads to the end: a grep -q would leave tail to die of SIGPIPE.)
trace_since() { [ "$(grep -Ec -- "$2" <(tail -c +"$(($1 + 1))" "$trace" 2>/dev/null))" -gt 0 ]; }
# wait_for_trace PATTERN SECONDS [WHAT]: until the frame shown now or one after it matches
# PATTERN (an extended regular expression over the trace line, such as '"scene":6,'); fails
# saying WHAT it waited for when the game ends first or SECONDS pass.
wait_for_trace() {
    local pattern=$1 limit=$2 what=${3:-$1} from next deadline
    [ -n "${trace:-}" ] || fail "wait_for_trace: no trace file named"
    deadline=$(($(now_ms) + limit * 1000))
    [[ $(last_trace_line) =~ $pattern ]] && return 0
    from=$(trace_mark)
    while :; do
        # Lines are written whole: the file ends at a line's end whenever it is looked at.
        next=$(trace_mark)
        trace_since "$from" "$pattern" && return 0
        from=$next
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $what: $(cat "$out"/*.err "$out"/stderr.txt 2>/dev/null)"
        [ "$(now_ms)" -lt "$deadline" ] ||
            fail "no $what within $limit s (the last trace line: $(last_trace_line | cut -c1-300))"
        sleep 0.05
    done
}
# The round's clock in the last trace line, in frames (0 outside a match).
time_left() {
    local line
    line=$(last_trace_line)
    if [[ $line =~ \"timeLeft\":([0-9]+) ]]; then echo "${BASH_REMATCH[1]}"; else echo 0; fi
}
# wait_for_frame N SECONDS: until the game has finished frame N.
wait_for_frame() {
    local deadline
    deadline=$(($(now_ms) + $2 * 1000))
    while [ "$(trace_frame)" -lt "$1" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before its frame $1: $(cat "$out"/*.err "$out"/stderr.txt 2>/dev/null)"
        [ "$(now_ms)" -lt "$deadline" ] || fail "the game did not reach its frame $1 within $2 s (at $(trace_frame))"
        sleep 0.05
    done
}
# wait_frames N SECONDS: until the game has run N frames more than now.
wait_frames() { wait_for_frame "$(($(trace_frame) + $1))" "$2"; }
# Trace patterns: the title's and the ranking screen's menus taking input (past their
# opening wipe), a match phase.
on_title='"scene":6,.*"menu":\{"phase":1,'
on_ranking='"scene":16,.*"menu":\{"phase":1,'
match_phase() { echo '"match":\{"phase":'"$1"','; }

# game_ends_within SECONDS: true when the game ($pid) has ended by then (a game that ignores
# SIGTERM fails its test then, rather than hanging it until ctest's limit).
game_ends_within() {
    for _ in $(seq 1 $(($1 * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The folders and surroundings of the real game the script starts next.
# game_folders: its data and runtime folders in $out (data, runtime), no sound device (SDL's
# dummy), the sanitizers' leak check off (the X libraries' leaks are not ours).
game_folders() {
    mkdir -p "$out/data" "$out/runtime"
    chmod 700 "$out/runtime"
    export XDG_DATA_HOME=$out/data XDG_RUNTIME_DIR=$out/runtime
    export SDL_AUDIODRIVER=dummy
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
}
# game_home DIR: a whole home of its own in DIR (settings, data and runtime folders), the
# sound it plays written to $out/audio.raw (SDL's disk driver), the leak check off.
game_home() {
    home=$1
    mkdir -p "$home/config" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/audio.raw
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
}
# trace_to FILE: the game started next writes its trace to FILE, which the waits follow.
trace_to() {
    trace=$1
    export DAUBRIX_TRACE_FILE=$trace
}

key() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.3; }
# A key held for a while, as a player steers.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# Runs the calling script again inside an X server of its own with a screen of $1 (such as
# 640x480x24), in the output folder $2 emptied first; returns only there, once the server
# answers. Without a window manager full screen is not granted: the game's window then
# covers that screen. A server that never answers (seen once on a loaded machine) gets one
# more try with a fresh one.
in_xvfb() {
    local screen=$1 folder=$2 code
    shift 2
    if [ -n "${E2E_INNER:-}" ]; then
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            xdpyinfo >/dev/null 2>&1 && return 0
            sleep 0.2
        done
        echo "e2e: the X server $DISPLAY does not answer" >&2
        exit 111
    fi
    for _ in 1 2; do
        rm -rf "$folder"
        mkdir -p "$folder"
        env E2E_INNER=1 "$(dirname "${BASH_SOURCE[0]}")/../../tools/in_xvfb.sh" "$screen" "$0" "$@"
        code=$?
        [ "$code" -ne 111 ] && exit "$code"
    done
    exit "$code"
}
