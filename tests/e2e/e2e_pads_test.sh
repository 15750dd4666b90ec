#!/usr/bin/env bash
# Four pads in the real game: SDL virtual pads plugged into the game's own process (a
# preloaded helper, virtual_pads.c, works them frame by frame) go through SDL's real
# controller path. Pad 3's A leaves the title, the pads make every player human in the
# setup screen and pad 4 presses START; in play each pad steers its own brush for 10
# frames, and the canvas must show the same trails as the headless game given the same
# pads; pad 4's Back leaves the match for the setup screen. No key is pressed.
#   e2e_pads_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/refdata"

read -ra sdl_flags <<<"$(pkg-config --cflags --libs sdl2)"
cc -O1 -shared -fPIC "$here/virtual_pads.c" -o "$out/virtual_pads.so" "${sdl_flags[@]}" -ldl ||
    fail "cannot build the virtual pads"

region_title=230x200+205+0
region_setup=640x140+0+0
region_canvas=640x448+0+0
region_plain=$region_canvas
# The match begun: its status bar (round 1, a single battle, the clock full), which stands
# still from the match's first frame to the clock's first tick. (The canvas of frame 470
# shows "Go!" for a few frames only, which screenshots on a loaded machine can miss; the
# canvas is held against the trails below.)
region_start=640x32+0+448

# One table, two forms: the preloaded pads' script and the headless game's input.
# frame pad what: A/B/BACK a press of one frame, UP/DOWN the d-pad for one frame, LEFT and
# RIGHT the stick held, CENTRE the stick let go, DLEFT/DRIGHT the d-pad held, DOFF let go.
cat >"$out/moves.txt" <<'MOVES'
240 3 A
300 2 UP
304 3 A
308 3 A
312 4 UP
316 1 B
320 1 B
324 2 UP
328 2 A
332 2 A
336 1 DOWN
340 1 DOWN
344 1 DOWN
348 4 A
480 1 LEFT
480 2 RIGHT
480 3 DLEFT
480 4 DRIGHT
490 1 CENTRE
490 2 CENTRE
490 3 DOFF
490 4 DOFF
700 4 BACK
MOVES
: >"$out/pads-script.txt"
: >"$out/ref-script.txt"
while read -r f pad what; do
    case $what in
        A | B | BACK) b=${what,,}; case $what in A) bits=1 ;; B) bits=2 ;; *) bits=16 ;; esac
            printf '%s button %s %s 1\n%s button %s %s 0\n' "$f" "$pad" "$b" "$((f + 1))" "$pad" "$b" >>"$out/pads-script.txt"
            printf '%s joy %s 32767 32767 %s\n%s joy %s 32767 32767 0\n' "$f" "$pad" "$bits" "$((f + 1))" "$pad" >>"$out/ref-script.txt" ;;
        UP | DOWN) b=${what,,}; bits=$([ "$what" = UP ] && echo 64 || echo 128)
            printf '%s button %s %s 1\n%s button %s %s 0\n' "$f" "$pad" "$b" "$((f + 1))" "$pad" "$b" >>"$out/pads-script.txt"
            printf '%s joy %s 32767 32767 %s\n%s joy %s 32767 32767 0\n' "$f" "$pad" "$bits" "$((f + 1))" "$pad" >>"$out/ref-script.txt" ;;
        LEFT) printf '%s axis %s x -32768\n' "$f" "$pad" >>"$out/pads-script.txt"
            printf '%s joy %s 0 32767 0\n' "$f" "$pad" >>"$out/ref-script.txt" ;;
        RIGHT) printf '%s axis %s x 32767\n' "$f" "$pad" >>"$out/pads-script.txt"
            printf '%s joy %s 65535 32767 0\n' "$f" "$pad" >>"$out/ref-script.txt" ;;
        CENTRE) printf '%s axis %s x 0\n' "$f" "$pad" >>"$out/pads-script.txt"
            printf '%s joy %s 32767 32767 0\n' "$f" "$pad" >>"$out/ref-script.txt" ;;
        DLEFT | DRIGHT) b=$([ "$what" = DLEFT ] && echo left || echo right); bits=$([ "$what" = DLEFT ] && echo 256 || echo 512)
            printf '%s button %s %s 1\n' "$f" "$pad" "$b" >>"$out/pads-script.txt"
            printf '%s joy %s 32767 32767 %s\n' "$f" "$pad" "$bits" >>"$out/ref-script.txt" ;;
        DOFF) printf '%s button %s left 0\n%s button %s right 0\n' "$f" "$pad" "$f" "$pad" >>"$out/pads-script.txt"
            printf '%s joy %s 32767 32767 0\n' "$f" "$pad" >>"$out/ref-script.txt" ;;
    esac
done <"$out/moves.txt"
printf '3 plug 1\n3 plug 2\n3 plug 3\n3 plug 4\n' | cat - "$out/pads-script.txt" >"$out/pads-script.tmp"
mv "$out/pads-script.tmp" "$out/pads-script.txt"
# The headless game's pads are plugged in from the start; the same trails with and
# without the steering tell whether the real game's canvas shows it.
"$headless" --seed 1 --pads 4 --frames 600 --data-dir "$out/refdata" --input "$out/ref-script.txt" \
    --shot 225:"$out/ref-title.png" --shot 320:"$out/ref-setup.png" --shot 470:"$out/ref-start.png" --shot 560:"$out/ref-canvas.png" \
    >/dev/null 2>"$out/ref-stderr.txt" || fail "daubrix-headless could not draw the references"
grep -v -E '^(48[0-9]|490) ' "$out/ref-script.txt" >"$out/ref-unsteered.txt"
"$headless" --seed 1 --pads 4 --frames 600 --data-dir "$out/refdata" --input "$out/ref-unsteered.txt" \
    --shot 560:"$out/ref-plain.png" >/dev/null 2>>"$out/ref-stderr.txt" || fail "no unsteered reference"

game_folders
# A sanitizer build wants its runtime first among the libraries; the preloaded helper
# comes before it and carries none.
export ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
preload=$out/virtual_pads.so
trace_to "$out/trace.jsonl"

VIRTUAL_PADS_SCRIPT=$out/pads-script.txt LD_PRELOAD=$preload "$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

wait_for title title 25
# No key: pad 3's A on the title, the pads in the setup screen, pad 4's START.
wait_for setup setup 15
wait_for_trace "$(match_phase 3)|$(match_phase 6)" 20 "the match, begun by pad 4's START"
wait_for start canvas-start 20
# The canvas as it goes on, against the trails of frame 560 with the steering and without:
# when it is nearest to the steered ones (at about frame 560: the screenshots are taken
# from frame 500 to 680 as the game's trace counts them), it must be much nearer to them
# than to the others.
best_steered=1 best_plain=1
wait_for_frame 500 20
for i in $(seq 1 100); do
    [ "$(trace_frame)" -le 680 ] || break
    shot canvas
    d1=$(region_distance "$out/canvas.png" canvas)
    d2=$(region_distance "$out/canvas.png" plain)
    echo "e2e: canvas $i against the steered trails $d1, the unsteered $d2" >>"$out/distances.txt"
    above "$best_steered" "$d1" && { best_steered=$d1; best_plain=$d2; cp "$out/canvas.png" "$out/canvas-best.png"; }
    sleep 0.1
done
above 0.08 "$best_steered" || fail "the canvas never showed the pads' trails (nearest $best_steered, see $out/canvas-best.png)"
above "$best_plain" "$(echo "$best_steered * 2" | bc -l)" ||
    fail "the canvas is nearly as near to the trails without steering ($best_plain) as with it ($best_steered)"
# Pad 4's Back: the setup screen again.
wait_for setup setup-again 15
kill -TERM "$pid"
game_ends_within 10 || fail "the game did not end on SIGTERM"
wait "$pid"
[ "$(grep -c "plugged in" "$out/stderr.txt")" = 4 ] || fail "not four pads plugged in: $(cat "$out/stderr.txt")"
echo "e2e: pads passed (canvas nearest the steered trails $best_steered, the unsteered $best_plain)"
