#!/bin/bash
# Times the start of the real SETUP.EXE on the sample disc under Wine until
# its wizard is visible, against the same program with a bad option until
# its command-line error box is visible, alternating in one run. Prints
# medians, ranges and the ratio. Not a test: nothing here passes or fails
# on speed.
#   scripts/bench-install-startup.sh [BUILD_DIR] [ROUNDS]
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
use_build "${1:-$root/build}"
rounds=${2:-11}
bench_exe=$build/tests/bench_install_startup.exe
require_built "$build" "$setup_exe" "$bench_exe" "$template/system.reg" "$sample_disc/SETUP.INI"

# A copy of the sample disc on the prefix's file system, so that it can be
# moved into drive D:.
bench=$(mktemp -d "${TMPDIR:-/tmp}/bench-startup.XXXXXX")
trap 'rm -rf "$bench"' EXIT
cp -r "$sample_disc" "$bench/disc"
# On a desktop with a window manager, as a player has one.
TMPDIR=$bench SETUP_TEST_WINDOW_MANAGER=1 "$root/scripts/lib/wine-run.sh" "$template" "$bench_exe" \
  "$(windows_path "$setup_exe")" "$(windows_path "$bench/disc")" "$rounds" | tr -d '\r'
