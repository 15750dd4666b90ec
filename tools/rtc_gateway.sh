#!/usr/bin/env bash
# The browser's WebRTC gateway beside a hub (hub/rtc/gateway.mjs, Node.js): installs its node
# modules (pinned by hub/rtc/package-lock.json) into hub/rtc/node_modules when they are not
# there or the lock has changed, then runs it with the options given:
#   tools/rtc_gateway.sh [--listen ADDR:PORT] [--hub ADDR:PORT] [--ice-server URL]...
#                        [--ice-address ADDR]... [--ice-ports LOW-HIGH] [--max-peers N]
#   tools/rtc_gateway.sh --install    only installs
# It listens on 127.0.0.1:7778 for pages' offers and carries their data channels to the hub
# at 127.0.0.1:7777 unless told otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
rtc=hub/rtc
stamp=$rtc/node_modules/.daubrix-lock
if ! cmp -s "$rtc/package-lock.json" "$stamp"; then
    command -v npm >/dev/null || { echo "rtc_gateway: npm is missing (tools/deps.sh --web installs it)" >&2; exit 1; }
    # Nothing in the lock runs an install script; none is allowed to.
    (cd "$rtc" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
    cp "$rtc/package-lock.json" "$stamp"
fi
if [ "${1:-}" = "--install" ]; then exit 0; fi
exec node "$rtc/gateway.mjs" "$@"
