#!/bin/sh
# Regenerate every asset byte for byte. Needs Debian's python3 with PIL and
# numpy, espeak-ng, sox and fonts-dejavu-core.
set -e
cd "$(dirname "$0")"
exec /usr/bin/python3 make_all.py "$@"
