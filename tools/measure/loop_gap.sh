#!/bin/sh
# The loop gap of the SDL sequencer: plays a tune (default: a 4 s test tune) three times
# into SDL's disk audio driver, then lists the silences in what was written.
# Usage: tools/measure/loop_gap.sh BUILD_DIR [FILE.mid]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:?build folder}
tune=${2:-}
work=$(mktemp -d)
if [ -z "$tune" ]; then
    tune=$work/test.mid
    python3 "$here/make_test_midi.py" "$tune"
fi
# pkg-config's flags are words to split.
# shellcheck disable=SC2046
g++ -std=c++17 -O1 -I"$root" "$here/sequencer_probe.cpp" -o "$work/probe" \
    "$build/libplatform_sdl.a" "$build/libplatform.a" $(pkg-config --cflags --libs sdl2 SDL2_mixer fluidsynth zlib)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw "$work/probe" "$tune" 3 ${PAUSE_AT:+"$PAUSE_AT"}
python3 "$here/audio_gaps.py" "$work/out.raw" 44100 "${THRESHOLD:-64}" "${MIN_GAP:-10}"
sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/out.raw" -n stat 2>&1 | grep -E "Maximum amplitude|RMS +amplitude|Length"
rm -rf "$work"
