#!/usr/bin/env bash
# The real game's figures under Xvfb: share of one core over 30 s on the title, the setup
# screen and in a match; peak resident memory; time from start to the window showing.
#   tools/measure/xvfb_figures.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
if [ -z "${FIGURES_INNER:-}" ]; then
    exec env FIGURES_INNER=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
share() { # pid seconds -> percent of one core
    local t0 t1 s0 s1
    t0=$(ticks "$1"); s0=$(date +%s.%N)
    sleep "$2"
    t1=$(ticks "$1"); s1=$(date +%s.%N)
    echo "($t1 - $t0) / $(getconf CLK_TCK) / ($s1 - $s0) * 100" | bc -l | xargs printf '%.1f'
}
key() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }

start=$(date +%s.%N)
"$build/daubrix" 2>"$work/stderr" &
pid=$!
until xdotool search --onlyvisible --name '^Daubrix$' >/dev/null 2>&1; do sleep 0.01; done
shown=$(echo "$(date +%s.%N) - $start" | bc -l | xargs printf '%.2f')
sleep 10
echo "window shown after ${shown} s"
echo "title:  $(share "$pid" 30) % of a core"
key Return
sleep 2
echo "setup:  $(share "$pid" 30) % of a core"
key Return   # START with the default settings
sleep 6
echo "match:  $(share "$pid" 30) % of a core"
echo "peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
kill "$pid"
wait "$pid" || true
