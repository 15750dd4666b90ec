#!/bin/sh
# The full soak: builds the game with the address and undefined-behaviour sanitizers and
# plays 50 battles and 20 ranking rounds headless, checking the invariants every frame.
# Usage: tools/soak.sh [BUILD_DIR]   (default build-soak-asan beside this script's repo)
# DAUBRIX_SOAK_BATTLES and DAUBRIX_SOAK_RANKING change the amounts.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-soak-asan}
battles=${DAUBRIX_SOAK_BATTLES:-50}
ranking=${DAUBRIX_SOAK_RANKING:-20}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDAUBRIX_SANITIZE=ON -DDAUBRIX_BENCH=OFF >/dev/null
ninja -C "$build" -j4 test_soak

log=$build/soak.log
start=$(date +%s)
# Any sanitizer report fails the run; leaks are reported at exit.
status=0
DAUBRIX_SOAK_BATTLES=$battles DAUBRIX_SOAK_RANKING=$ranking \
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/tests/test_soak" >"$log" 2>&1 || status=$?
end=$(date +%s)

grep '^soak:' "$log" || true
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    echo "soak: sanitizer report, see $log"
    status=1
fi
echo "soak: $battles battles, $ranking ranking rounds, $((end - start)) s wall clock, result $status (log: $log)"
exit $status
