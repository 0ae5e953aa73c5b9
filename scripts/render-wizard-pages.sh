#!/bin/bash
# Renders every page of the wizard, as the real SETUP.EXE shows it on the
# sample disc under Xvfb, to PNG files in docs/wizard/: welcome, type,
# destination, the refused destination, installing and the finish page,
# and the boxes a player meets: the disc prompts, a configuration error,
# the interruption and, given a DirectX setup library that asks for a
# restart, the restart question.
#   scripts/render-wizard-pages.sh BUILD_DIR [DSETUP_DLL]
# DSETUP_DLL defaults to the stand-in the build makes for the tests
# (BUILD_DIR/tests/dsetup_fixture.dll).
# BUILD_DIR is a configured and built tree (SETUP.EXE, the sample disc and
# the template prefix). The helper program, tests/e2e/render/render_pages.cpp
# with the end-to-end driver, is a target of the build (render_pages).
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
use_build "${1:?usage: $0 BUILD_DIR [DSETUP_DLL]}"
# The tests' stand-in for the DirectX setup library, when the build has one.
dsetup=${2:-}
[ -n "$dsetup" ] || [ ! -e "$build/tests/dsetup_fixture.dll" ] || dsetup=$build/tests/dsetup_fixture.dll
require_built "$build" "$setup_exe" "$sample_disc/SETUP.INI" "$template/system.reg"
helper=$build/tests/render_pages.exe
cmake --build "$build" --target render_pages >/dev/null

out=$(mktemp -d "${TMPDIR:-/tmp}/wizard-pages.XXXXXX")
trap 'rm -rf "$out"' EXIT
extra=()
[ -n "$dsetup" ] && extra+=("$(windows_path "$(cd "$(dirname "$dsetup")" && pwd)/$(basename "$dsetup")")")
status=0
"$root/scripts/lib/wine-run.sh" "$template" "$helper" "$(windows_path "$sample_disc")" "$(windows_path "$out")" \
  "${extra[@]}" || status=$?

# The pictures that were made are kept even when another one failed.
mkdir -p "$root/docs/wizard"
for bmp in "$out"/*.bmp; do
  [ -e "$bmp" ] || continue
  png=$root/docs/wizard/$(basename "${bmp%.bmp}").png
  convert "$bmp" -strip "$png"
  echo "$png"
done
[ -n "$dsetup" ] || echo "(no DirectX setup library: the restart question was not rendered)"
exit $status
