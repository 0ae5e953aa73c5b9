#!/bin/bash
# Runs the sample disc BUILD_DIR/sample-disc with its SETUP.EXE (the
# build's, which the build puts on it): the command an engineer uses to try
# a disc of their own (scripts/try-disc.sh), with the sample disc. The prefix is BUILD_DIR/wine/sample; without a
# display the screenshots land in BUILD_DIR/sample-run/.
#
# Usage: scripts/run-sample.sh [BUILD_DIR [SETUP ARGUMENTS...]]
#   BUILD_DIR defaults to build/ in the repository; the arguments are given
#   to SETUP.EXE (default: none with a display, /a without one). The exit
#   code is try-disc.sh's: 0 when the setup installed completely.
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
use_build "${1:-$root/build}"
require_built "$build" "$sample_disc/SETUP.INI"
[ $# -gt 0 ] && shift
exec "$root/scripts/try-disc.sh" --build "$build" --name sample "$sample_disc" -- "$@"
