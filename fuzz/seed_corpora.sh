#!/usr/bin/env bash
# Seed corpora for the fuzz targets, from the test fixtures and the assets: DIR/<target>/
# for each target, so the bitmap, RIFF and MIDI readers start past their header checks.
# Usage: fuzz/seed_corpora.sh DIR
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: fuzz/seed_corpora.sh DIR}
mkdir -p "$out"/{bitmap_fuzz,riff_fuzz,midi_length_fuzz,registry_file_fuzz,high_score_lines_fuzz,settings_file_fuzz,input_script_fuzz,user_dirs_fuzz,png_writer_fuzz,replay_file_fuzz}
# Small enough to mutate quickly: the largest files are left out.
small() { find "$@" -type f -size -64k; }
# Bitmaps in their resource form, as the game gets them: without the 14-byte file header.
for f in $(small assets/bitmaps -name '*.bmp'); do tail -c +15 "$f" > "$out/bitmap_fuzz/$(basename "$f")"; done
for f in $(small assets/sounds -name '*.wav'); do cp "$f" "$out/riff_fuzz/$(basename "$f")"; done
for f in assets/music/*.mid; do [ -f "$f" ] && cp "$f" "$out/midi_length_fuzz/$(basename "$f")"; done
# The input scripts of the scenarios, without their comment lines.
for f in tests/scenarios/cases/*.scenario; do
    grep -v '^#' "$f" > "$out/input_script_fuzz/$(basename "$f" .scenario)" || true
done
# Replays the game recorded of whole matches (a battle, a team battle, a ranking round with
# its name typed): tests/replays/ holds them and says how they were made.
for f in tests/replays/*.replay; do [ -f "$f" ] && cp "$f" "$out/replay_file_fuzz/$(basename "$f")"; done
# Registry files: the game's own form, REGEDIT4, the editor's UTF-16, a longer table.
rows='"Rank001"="1A7D016B0C7A7E026401"
"Rank002"="1A7D016B0C7A7E036101"
"Rank003"="137D1515710460"'
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\n%s\n' "$rows" > "$out/registry_file_fuzz/own"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\r\n%s\r\n"Rank011"="00"\r\n"Other"=dword:00000001\r\n' "$rows" > "$out/registry_file_fuzz/regedit4"
printf '\xff\xfe' > "$out/registry_file_fuzz/utf16"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\r\n%s\r\n' "$rows" |
    iconv -f UTF-8 -t UTF-16LE >> "$out/registry_file_fuzz/utf16"
# Stored lines: a row count byte, then lines.
printf '\x0a1A7D016B0C7A7E026401\n1A7D016B0C7A7E036101\n137D1515710460\n4142\n\n' > "$out/high_score_lines_fuzz/rows"
# Settings files: the default one, CRLF, odd bytes.
cat > "$out/settings_file_fuzz/default" <<'CONF'
# Daubrix settings
fullscreen = true
window_width = 1280
window_height = 960
scale = crisp
music_volume = 100
effects_volume = 100
player1_left = Left
player1_right = Right
player2_left = Z
player2_right = X
player3_left = N
player3_right = M
player4_left = Keypad 4, 4
player4_right = Keypad 6, 6
CONF
printf 'Right Ctrl\nplayer1_left = Comma, Space\r\r\nscale = nearest\r\nmusic_volume = 2\0 0\n\xef\xbb\xbfunknown = 1\n' > "$out/settings_file_fuzz/odd"
# The $HOME in these lines is the file's own text, not this shell's.
# shellcheck disable=SC2016
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Pictures"\n# XDG_PICTURES_DIR="/x"\n XDG_PICTURES_DIR = "/srv/shots"\n' > "$out/user_dirs_fuzz/dirs"
# A 16x8 picture, pitch 20, a palette ramp.
{ printf '\x10\x08\x04\x00'; for i in $(seq 0 255); do printf '%b' "\\x$(printf %02x "$i")\\x$(printf %02x $((255 - i)))\\x40"; done; } > "$out/png_writer_fuzz/ramp"
n=0
for d in "$out"/*/; do n=$((n + $(find "$d" -mindepth 1 -maxdepth 1 | wc -l))); done
echo "seed corpora: $n files in $out"
