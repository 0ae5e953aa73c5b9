#!/bin/bash
# Sets everything up (see prepare.sh) and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/prepare.sh"
# The end-to-end tests mostly wait on windows, so run more of them than
# there are cores.
jobs=$(( $(nproc) * 2 ))
ctest --test-dir "$build" -j"$jobs" --output-on-failure
