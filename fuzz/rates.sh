#!/usr/bin/env bash
# How fast each fuzz target runs: each one from a fresh copy of its seeds, through
# fuzz/run.sh (the options CI uses), for SECONDS, one process each, JOBS of them at once.
# Prints a table of the runs libFuzzer made and the runs a second.
#   fuzz/rates.sh BUILD-FUZZ SECONDS [TARGET...]      (JOBS=3 by default; every target if none)
# Pin it to cores of its own, e.g. taskset -c 2-14 fuzz/rates.sh build-fuzz 300.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: fuzz/rates.sh BUILD-FUZZ SECONDS [TARGET...]}" && pwd)
seconds=${2:?usage: fuzz/rates.sh BUILD-FUZZ SECONDS [TARGET...]}
shift 2
jobs=${JOBS:-3}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$here"/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/seed_corpora.sh" "$work/seeds" > /dev/null

measure() {
    local name=$1
    mkdir -p "$work/corpus/$name"
    cp -r "$work/seeds/$name/." "$work/corpus/$name/" 2> /dev/null || true
    "$here/run.sh" "$build/fuzz/$name" "$work/corpus/$name" "$seconds" -print_final_stats=1 \
        > "$work/$name.log" 2>&1 || true
}

running=0
for name in "${targets[@]}"; do
    measure "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

printf '%-24s %12s %10s %s\n' target runs runs/s found
for name in "${targets[@]}"; do
    log="$work/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    # libFuzzer's own count of the seconds it ran, which may pass SECONDS by one.
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    found=$(grep -cE '^(==[0-9]+== ?ERROR|SUMMARY: )' "$log" || true)
    if [ -z "$runs" ] || [ -z "$took" ] || [ "$took" -eq 0 ]; then
        printf '%-24s %12s %10s %s\n' "$name" - - "no figures (see below)"
        tail -n 5 "$log"
        continue
    fi
    printf '%-24s %12d %10d %s\n' "$name" "$runs" $((runs / took)) "$found"
done
