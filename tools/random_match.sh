#!/usr/bin/env bash
# Writes the input script of one match of random inputs, the same for the same seed: a
# single battle, a team battle or a ranking round (by the seed), its players human,
# computer or left out, the humans' turn keys held and let go at random, now and then
# Escape in the middle of a battle, and a name typed when a ranking round ends. The first
# line is the run's options as a scenario gives them (#run --seed N --frames N), so the
# script runs as `daubrix-headless $(options) --input FILE`.
#   tools/random_match.sh SEED [battle|team|ranking]
set -euo pipefail
seed=${1:?usage: tools/random_match.sh SEED [battle|team|ranking]}
RANDOM=$seed
modes=(battle team ranking)
mode=${2:-${modes[seed % 3]}}
lines=()
frame=320
tap() { # tap KEY: one press 5 frames after the last
    lines+=("$frame tap $1")
    frame=$((frame + 5))
}
hold() { # hold FROM FRAMES KEY...
    local from=$1 length=$2 key
    shift 2
    for key in "$@"; do
        lines+=("$from key $key down" "$((from + length)) key $key up")
    done
}
# A human's keys, each held a while, let go, held again: left, right, both or neither.
steer() { # steer LEFT RIGHT FROM TO
    local t=$3 length
    while [ "$t" -lt "$4" ]; do
        length=$((1 + RANDOM % 40))
        case $((RANDOM % 4)) in
            1) hold "$t" "$length" "$1" ;;
            2) hold "$t" "$length" "$2" ;;
            3) hold "$t" "$length" "$1" "$2" ;;
        esac
        t=$((t + length + 1 + RANDOM % 10))
    done
}
left=(LEFT Z N NUMPAD4)
right=(RIGHT X M NUMPAD6)
if [ "$mode" = ranking ]; then
    lines+=("250 tap DOWN" "255 tap RETURN")
    tap RETURN
    steer LEFT RIGHT 420 2100
    # The name, typed a letter at a time while the round ends (what comes before the box
    # opens is thrown away), then Return; Backspace now and then.
    chars=(A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 0 1 2 3 4 5 6 7 8 9 - . '{SPACE}' '{BACK}')
    for ((t = 2250; t < 2900; t += 7 + RANDOM % 20)); do
        lines+=("$t type ${chars[RANDOM % ${#chars[@]}]}")
    done
    lines+=("2950 type {RETURN}" "3000 type {RETURN}")
    frames=3100
else
    lines+=("250 tap RETURN")
    # The setup screen: from START up to the wins row, one win, the battle type, each
    # player's kind (human, computer, left out; the defaults are human and three
    # computers), START.
    for _ in 1 2 3 4 5 6; do tap UP; done
    tap RETURN
    tap RETURN
    tap DOWN
    [ "$mode" = team ] && tap RETURN
    kinds=()
    for i in 0 1 2 3; do kinds+=($((RANDOM % 3))); done
    [ "${kinds[*]}" = "2 2 2 2" ] && kinds[0]=0
    defaults=(0 1 1 1)
    for i in 0 1 2 3; do
        tap DOWN
        for ((n = 0; n < (kinds[i] - defaults[i] + 3) % 3; ++n)); do tap RETURN; done
    done
    tap DOWN
    tap RETURN
    start=$((frame + 30))
    for i in 0 1 2 3; do
        [ "${kinds[i]}" = 0 ] && steer "${left[i]}" "${right[i]}" "$start" $((start + 2800))
    done
    # One battle in six is left with Escape somewhere in the round.
    if [ $((RANDOM % 6)) = 0 ]; then lines+=("$((start + 150 + RANDOM % 2000)) tap ESCAPE"); fi
    frames=$((start + 3000))
fi
echo "#run --seed $seed --frames $frames"
echo "# a $mode match of random inputs, from tools/random_match.sh $seed"
printf '%s\n' "${lines[@]}" | sort -n -s -k1,1
