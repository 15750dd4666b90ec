#!/usr/bin/env bash
# Runs a command in an X server of its own: Xvfb picks a display no other server on the
# machine holds (it tries each number until it can listen on it, which a check of lock
# files alone cannot promise), the command gets it as DISPLAY, and the server goes when
# the command ends. The command's result is the script's.
#   tools/in_xvfb.sh SCREEN COMMAND [ARG...]     (SCREEN as Xvfb's -screen: 640x480x24)
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: in_xvfb.sh SCREEN COMMAND [ARG...]" >&2; exit 2; }
screen=$1
shift
command -v Xvfb >/dev/null || { echo "in_xvfb: Xvfb is missing: tools/deps.sh --test installs it" >&2; exit 2; }
dir=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
mkfifo "$dir/number"
# -noreset: by default the server resets itself whenever its last client leaves, and a game
# started again at that moment can find no display (a CI run met it: "no display").
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/number" >"$dir/xvfb.log" 2>&1 &
server=$!
# The server writes its display number once it listens; a server that cannot start ends,
# which closes the pipe with nothing written.
read -r -t 20 number <"$dir/number"
if [ -z "${number:-}" ]; then
    echo "in_xvfb: Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")" >&2
    exit 2
fi
DISPLAY=:$number "$@"
