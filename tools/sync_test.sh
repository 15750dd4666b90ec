#!/usr/bin/env bash
# The sync test (daubrix-headless --sync-test N) over every scenario with N from 1 to 8,
# each run printing the same trace and ending as the scenario does without the test; and
# over seeded matches of random inputs (tools/random_match.sh: battles, team battles and
# ranking rounds), each with one N (1 to 8 by turns).
# With --web JS, instead, the same random matches run in the WebAssembly build under node
# (JS: build-web/daubrix-headless.js) and in the native game, and must print the same
# trace, the state's hash every 25 frames of a match and at its end included.
#   tools/sync_test.sh [--web JS] [HEADLESS]
# HEADLESS defaults to build/daubrix-headless; MATCHES (200) says how many random matches,
# FIRST_SEED (1) where their seeds start, ROLLBACKS ("1 2 3 4 5 6 7 8") the N of the
# scenario runs, JOBS (the cores, at most 4) how many run at once.
set -euo pipefail
web=
if [ "${1:-}" = --web ]; then
    web=$(realpath "${2:?--web needs the script}")
    shift 2
fi
given=${1:-}
if [ -n "$given" ]; then given=$(realpath "$given"); fi
cd "$(dirname "$0")/.."
headless=${given:-$PWD/build/daubrix-headless}
if [ ! -x "$headless" ] || ! "$headless" --help > /dev/null; then
    echo "sync test: $headless does not run" >&2
    exit 1
fi
matches=${MATCHES:-200}
first=${FIRST_SEED:-1}
rollbacks=${ROLLBACKS:-1 2 3 4 5 6 7 8}
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 4 ] && jobs=4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export headless web work rollbacks
root=$PWD
export root

# run NAME SCRIPT OUT [OPTIONS...]: one run of a script with its #run options and #registry
# lines in a fresh data folder; OUT.trace, OUT.rc.
run() {
    local name=$1 script=$2 out=$3 data
    shift 3
    data=$(mktemp -d "$work/data.XXXXXX")
    grep '^#registry ' "$script" | sed 's/^#registry //' > "$data/registry.reg" || rm -f "$data/registry.reg"
    local options
    options=$(sed -n 's/^#run //p' "$script" | tr '\n' ' ')
    # shellcheck disable=SC2086 # the options are words
    "$@" $options --trace --input "$script" --data-dir "$data" > "$out.trace" 2> "$out.err" && echo 0 > "$out.rc" || echo $? > "$out.rc"
    rm -rf "$data"
    : "$name"
}
export -f run

scenario() {
    local script=$1 name out n
    name=$(basename "$script" .scenario)
    out="$work/$name"
    run "$name" "$script" "$out.plain" "$headless"
    for n in $rollbacks; do
        run "$name" "$script" "$out.$n" "$headless" --sync-test "$n"
        if [ "$(cat "$out.$n.rc")" = 3 ]; then
            echo "FAIL $name, --sync-test $n: $(grep 'sync test' "$out.$n.err")"
        elif ! cmp -s "$out.plain.trace" "$out.$n.trace" || ! cmp -s "$out.plain.rc" "$out.$n.rc"; then
            echo "FAIL $name, --sync-test $n: not the trace or the exit code of the run without it"
        fi
        rm -f "$out.$n".*
    done
    rm -f "$out".*
}
export -f scenario

match() {
    local seed=$1 n=$(( ($1 - 1) % 8 + 1 )) out="$work/match$1" sync=()
    "$root/tools/random_match.sh" "$seed" > "$out.script"
    if [ -z "$web" ]; then sync=(--sync-test "$n"); fi
    # No music: the WebAssembly build under node finds no tunes.
    run "match $seed" "$out.script" "$out.native" "$headless" --nomusic --state-hash 25 "${sync[@]}"
    if [ "$(cat "$out.native.rc")" != 0 ]; then
        echo "FAIL random match $seed, --sync-test $n: exit $(cat "$out.native.rc"): $(head -c 400 "$out.native.err")"
    elif ! grep -q '"stateHash"' "$out.native.trace"; then
        echo "FAIL random match $seed: no match was played"
    elif [ -n "$web" ]; then
        run "match $seed" "$out.script" "$out.web" node "$web" --nomusic --state-hash 25
        if ! cmp -s "$out.native.trace" "$out.web.trace"; then
            echo "FAIL random match $seed: the WebAssembly build differs from the native game at line $(cmp "$out.native.trace" "$out.web.trace" | sed -n 's/.* line \([0-9]*\)$/\1/p')"
        fi
    fi
    rm -f "$out".*
}
export -f match

start=$(date +%s)
# shellcheck disable=SC2016 # $0 and $1 are expanded by the bash that xargs starts
{
    if [ -z "$web" ]; then
        for s in tests/scenarios/cases/*.scenario; do printf 'scenario %s\n' "$s"; done
    fi
    for ((seed = first; seed < first + matches; ++seed)); do printf 'match %s\n' "$seed"; done
} | xargs -P "$jobs" -L 1 bash -c '"$0" "$1"' > "$work/failures"
failures=$(grep -c '^FAIL' "$work/failures" || true)
cat "$work/failures"
scenarios=$(find tests/scenarios/cases -name '*.scenario' | wc -l)
if [ -n "$web" ]; then
    echo "WebAssembly against native: $matches random matches: $failures failed, $(($(date +%s) - start)) s on $jobs cores"
else
    echo "sync test: $scenarios scenarios with N $rollbacks, $matches random matches: $failures failed, $(($(date +%s) - start)) s on $jobs cores"
fi
[ "$failures" = 0 ]
