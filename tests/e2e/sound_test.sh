#!/usr/bin/env bash
# The real game's sound where the machine's sound is not as expected, heard through SDL's
# disk audio driver: no sound card at all (one clear line, the device tried once, no word
# against the tunes), a soundfont named in SDL_SOUNDFONTS that is not there (said, and
# the installed one plays instead), and the music volume at 0 (silence, not a hiss).
#   sound_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
home=$out/home
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
region_title=230x200+205+0  # the title's lettering and credit line, which stand still
pid=
"$headless" --seed 1 --frames 460 --data-dir "$out/refdata" --shot 460:"$out/ref-title.png" \
    >/dev/null 2>"$out/ref.err" || fail "daubrix-headless could not draw the reference"

# run NAME SETTINGS: the game from a fresh home with that settings file until the title
# has shown for two seconds (its tune chosen and playing), then ended as the desktop does.
run() {
    local name=$1
    rm -rf "$home"
    mkdir -p "$home/config/daubrix" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    printf '%s' "$2" >"$home/config/daubrix/daubrix.conf"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
        SDL_DISKAUDIOFILE=$out/$name.raw "$game" --window >"$out/$name.out" 2>"$out/stderr.txt" &
    pid=$!
    wait_for title "$name-title" 30
    sleep 2
    kill -TERM "$pid"
    wait "$pid" || fail "$name: exit code $?"
    pid=
    grep -v '^CRITICAL:' "$out/stderr.txt" >"$out/$name.err"
}
# Peak of the disk audio's last second (44.1 kHz, 16-bit stereo), 0 to 1.
last_second_peak() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n trim -1 stat 2>&1 | awk '/Maximum amplitude/ {print $3}'
}

# 1. No sound card: ALSA with nothing configured.
: >"$out/no-cards.conf"
SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$out/no-cards.conf run nocard ""
[ "$(wc -l <"$out/nocard.err")" -eq 1 ] || fail "no sound card: not one line: $(cat "$out/nocard.err")"
grep -q '^daubrix: no sound device could be opened .*; playing on without sound$' "$out/nocard.err" ||
    fail "no sound card: the line does not say so: $(cat "$out/nocard.err")"
echo "e2e sound: no sound card: $(cat "$out/nocard.err")"

# 2. A soundfont that is not there: said, with its path, and the installed one plays.
SDL_AUDIODRIVER=disk SDL_SOUNDFONTS=/nonexistent.sf2 run nofont ""
grep -q '^daubrix: SDL_SOUNDFONTS names /nonexistent.sf2, which is not there; the tunes use .* instead$' \
    "$out/nofont.err" || fail "a missing soundfont was not named: $(cat "$out/nofont.err")"
peak=$(last_second_peak "$out/nofont.raw")
above "${peak:-0}" 0.05 || fail "with a missing soundfont no tune was heard (peak $peak)"
echo "e2e sound: a missing soundfont: $(cat "$out/nofont.err"); the tune's peak $peak"

# 3. The music at 0: not a sample of it.
SDL_AUDIODRIVER=disk run silent "music_volume = 0"$'\n'
peak=$(last_second_peak "$out/silent.raw")
[ "$peak" = "0.000000" ] || fail "music_volume = 0 still sounds (peak $peak)"
grep -q . "$out/silent.err" && fail "music_volume = 0 said: $(cat "$out/silent.err")"
echo "e2e sound: passed"
