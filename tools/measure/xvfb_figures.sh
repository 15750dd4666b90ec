#!/usr/bin/env bash
# The real game beside the floor program (bench/present_floor: nothing but a 640x480
# picture at 25 frames a second), side by side in one run under Xvfb: at 640x480 and
# 1920x1080, without and (when openbox is installed) with a window manager, in each present
# path (the window surface the game chooses here, and OpenGL forced with
# SDL_RENDER_DRIVER=opengl). For each: share of one core on the title screen, resident
# memory, threads, the first frame after start, the longest frame gap that held a tune load.
#   tools/measure/xvfb_figures.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-15}
game=$build/daubrix
floor=$build/bench/present_floor
if [ ! -x "$game" ] || [ ! -x "$floor" ]; then echo "build daubrix and present_floor first" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -shared -fPIC -o "$work/present_timing.so" "$here/present_timing.cpp" -ldl
mkdir -m 700 "$work/run"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw

# One program, measured: prints "cpu% main_thread_cpu% rss_MB threads first_frame_ms
# load_gap_ms" (the main thread draws and presents; the others are the mixer's and SDL's).
measure() { # settle-seconds program args...
    local settle=$1
    shift
    local timing=$work/timing.txt
    rm -f "$timing"
    LD_PRELOAD=$work/present_timing.so PRESENT_TIMING_FILE=$timing \
        python3 -c 'import os, sys, time
os.environ["PRESENT_TIMING_T0"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
os.execv(sys.argv[1], sys.argv[1:])' "$@" 2>>"$work/stderr" &
    local pid=$!
    sleep "$settle"
    local t0 m0 s0 t1 m1 s1
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat"); m0=$(awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat")
    s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat"); m1=$(awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat")
    s1=$(date +%s.%N)
    local cpu main rss threads
    cpu=$(echo "($t1 - $t0) / $(getconf CLK_TCK) / ($s1 - $s0) * 100" | bc -l)
    main=$(echo "($m1 - $m0) / $(getconf CLK_TCK) / ($s1 - $s0) * 100" | bc -l)
    rss=$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$pid/status")
    threads=$(awk '/Threads/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" || true
    local first gap
    first=$(awk '/first_frame_ms/ {print $2}' "$timing")
    [ "$first" = "-1.0" ] && first=$(awk '/first_present_ms/ {print $2}' "$timing")
    gap=$(awk '/load_gap_ms/ {print $2}' "$timing")
    echo "$cpu $main $rss $threads $first $gap"
}

if [ -z "${FIGURES_INNER:-}" ]; then
    printf '| screen | window manager | path | game CPU | floor CPU | game/floor | game main thread | main/floor | game RSS MB | floor RSS MB | game threads | first frame ms (game / floor) | tune-load frame gap ms |\n'
    printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
    for screen in 640x480 1920x1080; do
        for wm in none openbox; do
            [ "$wm" = openbox ] && ! command -v openbox >/dev/null && continue
            FIGURES_INNER=1 FIGURES_SCREEN=$screen FIGURES_WM=$wm \
                "$(dirname "$0")/../in_xvfb.sh" "${screen}x24" "$0" "$build" "$seconds"
        done
    done
    exit 0
fi

if [ "$FIGURES_WM" = openbox ]; then
    openbox >/dev/null 2>&1 &
    sleep 1
fi
for path in surface opengl; do
    if [ "$path" = opengl ]; then
        export SDL_RENDER_DRIVER=opengl
        floorPath=renderer
    else
        unset SDL_RENDER_DRIVER
        floorPath=surface
    fi
    # The game on its title screen (the logo takes the first 7.6 s).
    read -r gcpu gmain grss gthreads gfirst ggap < <(measure 9 "$game")
    read -r fcpu _ frss _ ffirst _ < <(measure 3 "$floor" "$floorPath")
    ratio=$(echo "$gcpu / $fcpu" | bc -l)
    mainRatio=$(echo "$gmain / $fcpu" | bc -l)
    printf '| %s | %s | %s | %.1f %% | %.1f %% | %.2f | %.1f %% | %.2f | %.0f | %.0f | %s | %s / %s | %s |\n' \
        "$FIGURES_SCREEN" "$FIGURES_WM" "$path" "$gcpu" "$fcpu" "$ratio" "$gmain" "$mainRatio" "$grss" "$frss" "$gthreads" \
        "$gfirst" "$ffirst" "$ggap"
done
