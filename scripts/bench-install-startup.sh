#!/bin/bash
# Times the start of the real SETUP.EXE on the sample disc under Wine until
# its wizard is visible, against the same program with a bad option until
# its command-line error box is visible, alternating in one run. Prints
# medians, ranges and the ratio. Not a test: nothing here passes or fails
# on speed.
#   scripts/bench-install-startup.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
# A CDPATH of the caller's would send cd to some other folder of the name.
unset CDPATH
root=$(cd -- "$(dirname "$0")/.." && pwd)
tool=bench-install-startup
# shellcheck source=scripts/lib/common.sh
. "$root/scripts/lib/common.sh"
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-11}
setup_exe=$build/src/SETUP.EXE
bench_exe=$build/tests/bench_install_startup.exe
template=$build/wine/template
require_built "$build" "$setup_exe" "$bench_exe" "$template/system.reg" "$build/sample-disc/SETUP.INI"

# A copy of the sample disc on the prefix's file system, so that it can be
# moved into drive D:.
bench=$(mktemp -d "${TMPDIR:-/tmp}/bench-startup.XXXXXX")
trap 'rm -rf "$bench"' EXIT
cp -r "$build/sample-disc" "$bench/disc"
windows() { echo "Z:$(echo "$1" | tr / '\\\\')"; }
# On a desktop with a window manager, as a player has one.
TMPDIR=$bench SETUP_TEST_WINDOW_MANAGER=1 "$root/tests/harness/wine-run.sh" "$template" "$bench_exe" \
  "$(windows "$setup_exe")" "$(windows "$bench/disc")" "$rounds" | tr -d '\r'
