#!/usr/bin/env bash
# The real game in a window under a window manager (openbox) on a 640x480 desktop, as a
# player meets it: the whole window, its frame included, on the screen; a pause asked for
# with P kept while another window has the focus and after the game's window gets it back,
# the title saying so all along; a focus pause without P ended by coming back; the window
# found by its name (xdotool search --name) while paused and after F12.
#   window_manager_test.sh DAUBRIX DAUBRIX_HEADLESS OUT_DIR
set -uo pipefail
game=$1
headless=$2
out=$3
. "$(dirname "$0")/e2e_lib.sh"
screen_w=640 screen_h=480
in_xvfb "${screen_w}x${screen_h}x24" "$out" "$@"
home=$out/home
mkdir -p "$home/config" "$home/data" "$home/runtime" "$home/pictures"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_RUNTIME_DIR=$home/runtime XDG_PICTURES_DIR=$home/pictures
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
dash=$(printf '\xe2\x80\x94')
pid=
wm=
other=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$other" ] && kill "$other" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
}
trap cleanup EXIT
region_title=230x200+205+0  # the title's lettering and credit line, which stand still
"$headless" --seed 1 --frames 460 --data-dir "$out/refdata" --shot 460:"$out/ref-title.png" \
    >/dev/null 2>"$out/ref.err" || fail "daubrix-headless could not draw the reference"
command -v openbox >/dev/null || fail "openbox is not installed (tools/deps.sh --test installs it)"

openbox --sm-disable >"$out/openbox.txt" 2>&1 &
wm=$!
for _ in $(seq 1 50); do
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]] && break
    sleep 0.1
done
[[ $(xprop -root _NET_SUPPORTING_WM_CHECK) == *'window id'* ]] || fail "openbox did not start: $(cat "$out/openbox.txt")"

"$game" --window >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --classname daubrix 2>/dev/null | sed -n 1p)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended at once: $(cat "$out/stderr.txt")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window"

title() { xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
# wait_title TEXT SECONDS
wait_title() {
    local t
    for _ in $(seq 1 $(($2 * 10))); do
        t=$(title)
        [ "$t" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the title is \"$t\", not \"$1\""
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
wait_focus() {
    for _ in $(seq 1 50); do
        focused "$1" && return 0
        sleep 0.1
    done
    fail "$2 never got the focus"
}
# Whether the picture moves: two screenshots of the window half a second apart.
moving() {
    import -window "$window" "$out/$1-a.png" 2>/dev/null || fail "no screenshot $1"
    sleep 0.5
    import -window "$window" "$out/$1-b.png" 2>/dev/null || fail "no screenshot $1"
    above "$(distance "$out/$1-a.png" "$out/$1-b.png")" 0.0005
}
# The window's client area and frame: x y width height, then the frame's left right top bottom.
geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
edges() { xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'; }

# 1. The window with its frame on the 640x480 screen: the title bar, the whole picture
# with its status bar, the frame's lower edge. The game places it again once openbox has
# told the frame's size: wait until it has settled where it fits, for at most 5 s.
fits=
for _ in $(seq 1 50); do
    read -r x y w h <<<"$(geometry)"
    read -r left right top bottom <<<"$(edges)"
    if [ -n "${bottom:-}" ] && [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
        [ $((x + w + right)) -le "$screen_w" ] && [ $((y + h + bottom)) -le "$screen_h" ]; then
        fits=1
        break
    fi
    sleep 0.1
done
echo "e2e: the client area ${w}x$h at $x,$y, frame edges $left $right $top $bottom" >>"$out/distances.txt"
[ -n "$fits" ] || fail "the window is not all on the ${screen_w}x$screen_h screen: client ${w}x$h at $x,$y, frame left $left right $right top ${top:-?} bottom ${bottom:-?}"
if ! above "$w" 599 || ! above "$h" 449; then fail "the window is smaller than it needs to be: ${w}x$h"; fi

# 2. Away and back without P: paused while away, running again after.
wait_focus "$window" "the game's window"
# The title screen, its picture scaled back to 640x480 to be compared with the headless
# game's (two scalings apart: about 0.13 from it, the logo and its wipe 0.24 and more); it
# moves all the time (its paper scrolls).
for _ in $(seq 1 80); do
    import -window "$window" "$out/window.png" 2>/dev/null || fail "no screenshot of the window"
    convert "$out/window.png" -resize '640x480!' "$out/title.png"
    d=$(region_distance "$out/title.png" title)
    echo "e2e: the window against the title: $d" >>"$out/distances.txt"
    above 0.18 "${d:-1}" && break
    sleep 0.25
done
above 0.18 "${d:-1}" || fail "no title screen within 20 s (see $out/title.png, $out/distances.txt)"
moving title || fail "the title screen does not move (see $out/title-a.png)"
xmessage -geometry +0+0 "another window" >/dev/null 2>&1 &
other=$!
for _ in $(seq 1 50); do
    o=$(xdotool search --classname xmessage 2>/dev/null | sed -n 1p)
    [ -n "$o" ] && focused "$o" && break
    sleep 0.1
done
if [ -z "$o" ] || ! focused "$o"; then fail "the other window never took the focus"; fi
wait_title "Daubrix $dash paused" 3
xdotool windowactivate "$window"
wait_focus "$window" "the game's window, activated again,"
wait_title "Daubrix" 3
moving running1 || fail "the game does not run again after the focus came back"

# 3. P, then away and back: the player's pause stays, its title with it, until P again.
xdotool key --window "$window" p
wait_title "Daubrix $dash paused" 3
xdotool windowactivate "$o"
wait_focus "$o" "the other window"
wait_title "Daubrix $dash paused" 2
xdotool windowactivate "$window"
wait_focus "$window" "the game's window, activated again,"
sleep 1
[ "$(title)" = "Daubrix $dash paused" ] || fail "coming back ended the player's pause: the title is \"$(title)\""
moving paused && fail "coming back ended the player's pause: the picture moves"

# 4. Found by its name while paused, and after F12 while the title names the screenshot.
grep -qx "$window" <<<"$(xdotool search --name '^Daubrix')" ||
    fail "xdotool search --name Daubrix misses the paused window ($(xprop -id "$window" WM_NAME))"
xdotool key --window "$window" F12
for _ in $(seq 1 30); do
    case $(title) in "Daubrix $dash screenshot saved: "*) break ;; esac
    sleep 0.1
done
case $(title) in "Daubrix $dash screenshot saved: "*) ;; *) fail "F12 did not show in the title: \"$(title)\"" ;; esac
grep -qx "$window" <<<"$(xdotool search --name 'screenshot saved')" ||
    fail "xdotool search --name misses the window after F12 ($(xprop -id "$window" WM_NAME))"

# 5. P ends the pause; the plain title is found too.
xdotool key --window "$window" p
for _ in $(seq 1 50); do [ "$(title)" = "Daubrix" ] && break; sleep 0.1; done
[ "$(title)" = "Daubrix" ] || fail "P did not end the pause: the title is \"$(title)\""
moving running2 || fail "P did not end the pause: the picture stands still"
xdotool search --name '^Daubrix$' | grep -qx "$window" || fail "xdotool search --name misses the running window"

kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end on SIGTERM"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$out/stderr.txt")"
echo "e2e: window manager checks passed"
