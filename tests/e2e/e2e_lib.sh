# What the end-to-end scripts share: screenshots of the real game compared, with a
# tolerance, with the same screens drawn by daubrix-headless, waiting for a screen rather
# than sleeping a fixed time, and real key presses through the X server.
# The caller sets `out` (the output folder) and `pid` (the game's process) and defines
# region_NAME for every screen it waits for (the part of that screen that stands still);
# references are $out/ref-NAME.png.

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
    local name=$1 file=$2 limit=$3 i d
    for i in $(seq 1 $((limit * 4))); do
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
key() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.3; }
# A key held for a while, as a player steers.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# Runs the calling script again inside an X server of its own with a screen of $1 (such as
# 640x480x24), in the output folder $2 emptied first; returns only there, once the server
# answers. Without a window manager full screen is not granted: the game's window then
# covers that screen. A server that never answers (seen once on a loaded machine) gets one
# more try with a fresh one.
in_xvfb() {
    local screen=$1 folder=$2 try code
    shift 2
    if [ -n "${E2E_INNER:-}" ]; then
        for try in 1 2 3 4 5 6 7 8 9 10; do
            xdpyinfo >/dev/null 2>&1 && return 0
            sleep 0.2
        done
        echo "e2e: the X server $DISPLAY does not answer" >&2
        exit 111
    fi
    for try in 1 2; do
        rm -rf "$folder"
        mkdir -p "$folder"
        env E2E_INNER=1 xvfb-run -a -s "-screen 0 $screen" "$0" "$@"
        code=$?
        [ "$code" -ne 111 ] && exit "$code"
    done
    exit "$code"
}
