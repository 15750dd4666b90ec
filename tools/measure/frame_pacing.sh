#!/usr/bin/env bash
# The real game's frame pacing under Xvfb: the interval between presents over the title
# screen's frames (each frame presents once), as mean, spread and extremes, beside the
# share of a core the game used meanwhile.
#   tools/measure/frame_pacing.sh BUILD_DIR [FRAMES]   (default 500 frames)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
frames=${2:-500}
if [ -z "${PACING_INNER:-}" ]; then
    exec env PACING_INNER=1 "$(dirname "$0")/../in_xvfb.sh" 640x480x24 "$0" "$build" "$frames"
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
c++ -O2 -shared -fPIC "$here/present_timing.cpp" -o "$work/present_timing.so" -ldl
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
PRESENT_INTERVALS_FILE=$work/times.txt LD_PRELOAD=$work/present_timing.so "$build/daubrix" 2>"$work/stderr" &
pid=$!
# The logo's 190 frames and the title's wipe first; then the frames measured.
sleep 9
t0=$(ticks "$pid"); s0=$(date +%s.%N)
sleep "$(echo "$frames * 0.04 + 0.5" | bc -l)"
t1=$(ticks "$pid"); s1=$(date +%s.%N)
kill -TERM "$pid"
wait "$pid" || true
cpu=$(echo "($t1 - $t0) / $(getconf CLK_TCK) / ($s1 - $s0) * 100" | bc -l)
# The last FRAMES intervals before the end (the shut-down adds none).
python3 - "$work/times.txt" "$frames" "$cpu" <<'PY'
import statistics, sys
times = [float(l) for l in open(sys.argv[1]) if l.strip()]
n = int(sys.argv[2])
last = times[-n:]
print(f"frames {len(last)}: mean {statistics.mean(last):.3f} ms, sd {statistics.pstdev(last):.3f} ms, "
      f"min {min(last):.3f} ms, max {max(last):.3f} ms; {float(sys.argv[3]):.1f} % of a core")
PY
