#!/usr/bin/env bash
# Builds the browser version and runs its tests in headless Chromium (Debian's chromium,
# driven by puppeteer-core from npm). Compares with build/daubrix-headless, which
# tools/test.sh builds, and plays an online room with build/daubrix's windows.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${WEB_BUILD_DIR:-build-web}
tools/web.sh --build
# The driver, pinned by the lock file, installed once into the build folder.
npm_dir=$build/npm
mkdir -p "$npm_dir"
if ! cmp -s tests/web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
    cp tests/web/package.json tests/web/package-lock.json "$npm_dir/"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
# The browser's WebRTC gateway beside the hub (hub/rtc), its node modules pinned by its own lock.
tools/rtc_gateway.sh --install
export DAUBRIX_WEB_MODULES=$PWD/$npm_dir/node_modules
export DAUBRIX_SITE=$PWD/$build/site
export DAUBRIX_HEADLESS=${DAUBRIX_HEADLESS:-$PWD/${BUILD_DIR:-build}/daubrix-headless}
# The sync test's random matches in the WebAssembly build under node: the same traces and
# state hashes as the native game. They need no display and the browser tests mostly wait
# on the clock, so they run beside them at the idle scheduling class (they get only the
# time the cores would spend idle, and slow no browser test down). Both run to their end;
# either failing fails the script.
(
    chrt --idle -p 0 "$BASHPID" >/dev/null
    exec tools/sync_test.sh --web "$build/daubrix-headless.js" "$DAUBRIX_HEADLESS"
) >"$build/sync-web.log" 2>&1 &
comparison=$!
status=0
# One test file at a time: several WebRTC stacks (werift's in node, Chromium's) made at once
# on one machine were seen to leave a page's channels unopened, four test runs side by side
# failing three times in four where one at a time never did.
node --test --test-concurrency=1 tests/web/ || status=$?
# Two real windows (the native build beside the headless game) and a page of this build in
# one online room, played to the results: run here, where both builds are.
native=$(dirname "$DAUBRIX_HEADLESS")
if [ -x "$native/daubrix" ] && [ -x "$native/daubrix-hub" ]; then
    tests/e2e/online_three_way_test.sh "$native/daubrix" "$DAUBRIX_HEADLESS" "$PWD/$build/three-way" \
        "$native/daubrix-hub" || status=$?
else
    echo "web_test: no $native/daubrix or $native/daubrix-hub: the online test of two windows and a page cannot run" >&2
    status=1
fi
wait "$comparison" || status=1
cat "$build/sync-web.log"
exit "$status"
