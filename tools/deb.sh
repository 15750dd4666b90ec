#!/usr/bin/env bash
# Builds the Debian package: a build of its own in build-deb/ (the game in /usr/games,
# Debian's hardening flags), then cpack, then lintian, which must find no error.
# Prints the package's path as its last line.
#   tools/deb.sh [BUILD_DIR]      (JOBS=N builds with N jobs instead of one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS=$(dpkg-buildflags --get CFLAGS) CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_BINDIR=games \
    -DDAUBRIX_TESTS=OFF -DDAUBRIX_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/packages/daubrix_*.deb)
if command -v lintian >/dev/null; then
    # Errors fail the build; warnings and notes are shown. (Run as root, as CI runs,
    # lintian adds a remark of its own.)
    status=0
    lintian --fail-on error --display-info "$deb" >"$build/lintian.txt" 2>&1 || status=$?
    grep -v '^running with root privileges' "$build/lintian.txt" >&2 || true
    [ "$status" -eq 0 ] || { echo "deb: lintian found errors" >&2; exit 1; }
elif [ -n "${CI:-}" ]; then
    echo "deb: lintian is not installed (tools/deps.sh --test installs it): CI cannot check the package" >&2
    exit 1
else
    echo "deb: lintian is not installed (tools/deps.sh --test installs it); not checked" >&2
fi
echo "$deb"
