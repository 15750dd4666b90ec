#!/usr/bin/env bash
# The options screen in the real game, as a player uses it: O on the title opens it;
# PLAYER 1's keys set to Q and W by pressing them and the music turned down are in the
# settings file at once, line for line; the setup screen's PLAYER 1 key pictures then show
# Q and W; and Q steers PLAYER 1 in the match (held from the start, the pink brush goes
# round in a small circle instead of across the canvas).
#   options_screen_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
in_xvfb 640x480x24 "$out" "$@"
game_home "$out/home"
settings=$home/config/daubrix/daubrix.conf

# The still parts: the title's lettering, the options screen's labels (the paper scrolls
# behind them; the values change), the setup screen's portraits and PLAYER 1's two key pictures.
region_title=230x200+205+0
region_options=180x350+75+45
region_setup=640x140+0+0
region_p1keys=120x36+41+97
# The references, drawn by daubrix-headless: the options screen, and the setup screen with
# the first keys and with Q and W.
printf 'player1_left = Q\nplayer1_right = W\n' >"$out/qw.conf"
printf '470 tap O\n' >"$out/ref-options.txt"
printf '470 tap RETURN\n' >"$out/ref-setup.txt"
"$headless" --seed 1 --frames 540 --data-dir "$out/refdata" --input "$out/ref-options.txt" \
    --shot 460:"$out/ref-title.png" --shot 535:"$out/ref-options.png" >/dev/null 2>"$out/ref-stderr.txt" ||
    fail "daubrix-headless could not draw the options screen"
"$headless" --seed 1 --frames 540 --data-dir "$out/refdata" --input "$out/ref-setup.txt" \
    --shot 535:"$out/ref-setup-first.png" >/dev/null 2>>"$out/ref-stderr.txt" ||
    fail "daubrix-headless could not draw the setup screen"
"$headless" --seed 1 --frames 540 --data-dir "$out/refdata" --config "$out/qw.conf" --input "$out/ref-setup.txt" \
    --shot 535:"$out/ref-setup.png" >/dev/null 2>>"$out/ref-stderr.txt" ||
    fail "daubrix-headless could not draw the setup screen with Q and W"
cp "$out/ref-setup.png" "$out/ref-p1keys.png"

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

# wait_file PATTERN SECONDS: the settings file has a line matching PATTERN.
wait_file() {
    for _ in $(seq 1 $(($2 * 10))); do
        grep -qx "$1" "$settings" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the settings file has no line \"$1\": $(cat "$settings" 2>/dev/null)"
}

wait_for title title 30
sleep 1.5  # past the opening wipe
key o
wait_for options options 10
sleep 1.2
key Return  # PLAYER 1 LEFT waits for its key
key q
wait_file 'player1_left = Q' 5
key Down
key Return
key w
wait_file 'player1_right = W' 5
for _ in 1 2 3 4 5 6 7 8; do key Down; done  # MUSIC VOLUME
key Left
key Left
key Left
wait_file 'music_volume = 70' 5
still_on options options-after
# Nothing else in the file changed: the first run's file with those three lines.
printf 'player1_left = Q\nplayer1_right = W\nmusic_volume = 70\n' >"$out/expected-lines.txt"
"$headless" --frames 1 --data-dir "$out/refdata" --config "$out/fresh.conf" >/dev/null 2>&1
diff <(sed -e 's/^player1_left = .*/player1_left = Q/' -e 's/^player1_right = .*/player1_right = W/' \
    -e 's/^music_volume = .*/music_volume = 70/' "$out/fresh.conf") "$settings" >"$out/settings.diff" ||
    fail "the settings file changed elsewhere too: $(cat "$out/settings.diff")"

key Escape
wait_for title title2 10
sleep 1.5
key Return  # BATTLE MODE
wait_for setup setup 10
# PLAYER 1's key pictures are Q and W, not the arrows of the first keys.
d=$(region_distance "$out/setup.png" p1keys)
cp "$out/ref-setup-first.png" "$out/ref-p1keys.png"
first=$(region_distance "$out/setup.png" p1keys)
above 0.05 "${d:-1}" || fail "PLAYER 1's key pictures are not Q and W ($d; see $out/setup.png)"
above "${first:-0}" 0.1 || fail "PLAYER 1's key pictures still show the first keys ($first)"

# The other three painters out, so nothing bumps the pink brush; then START.
sleep 0.5
for _ in 1 2 3; do
    key Up
    key Return
done
key Down
key Down
key Down
xdotool keydown q
key Return
# Play begins after the opening wipe and the countdown: the pink paint shows then.
pink=0
for _ in $(seq 1 60); do
    shot match
    pink=$(convert "$out/match.png" -fuzz 4% -fill black +opaque '#FF5FAA' -fill white -opaque '#FF5FAA' \
        -format "%[fx:mean]" info:)
    above "${pink:-0}" 0.002 && break
    sleep 0.25
done
above "${pink:-0}" 0.002 || { xdotool keyup q; fail "no pink paint within 15 s (see $out/match.png)"; }
sleep 3
shot match-steered
xdotool keyup q
box=$(convert "$out/match-steered.png" -crop 640x448+0+0 +repage -fuzz 4% -fill black +opaque '#FF5FAA' \
    -fill white -opaque '#FF5FAA' -format "%@" info:)
w=${box%%x*}
rest=${box#*x}
h=${rest%%+*}
echo "e2e: the pink paint after Q held for 3 s lies in $box" >>"$out/distances.txt"
{ [ "${w:-999}" -lt 200 ] && [ "${h:-999}" -lt 200 ]; } ||
    fail "Q does not steer PLAYER 1: the pink paint spreads over $box (see $out/match-steered.png)"

kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end on SIGTERM"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
grep -qx 'player1_left = Q' "$settings" || fail "the settings file lost Q at exit"
echo "e2e: passed (PLAYER 1's keys $d from the Q and W picture, $first from the first keys; pink paint in $box)"
