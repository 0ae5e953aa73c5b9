#!/bin/bash
# Runs the built SETUP.EXE on the sample disc, in a Wine prefix of the
# project's own inside the build folder (BUILD_DIR/wine/sample, renewed from
# the template prefix on every run, so each run finds a machine where the
# game was never installed; the user's own Wine prefix is never touched).
# The sample disc BUILD_DIR/sample-disc is drive D:, a CD drive.
#
# With a reachable X display the setup runs there for the user to click
# through. Without one it runs with /a on an Xvfb display of its own while
# a watcher takes a screenshot of every window the setup shows and answers
# its message boxes; the screenshots land in BUILD_DIR/sample-run/.
# Either way it ends by printing what the run left behind.
#
# Usage: scripts/run-sample.sh [BUILD_DIR [SETUP ARGUMENTS...]]
#   BUILD_DIR defaults to build/ in the repository; the arguments are given
#   to SETUP.EXE (default: none with a display, /a without one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ $# -gt 0 ] && shift

template=$build/wine/template
disc=$build/sample-disc
setup=$build/src/SETUP.EXE
watcher=$build/tests/sample_watch.exe
for needed in "$template/system.reg" "$disc/SETUP.INI" "$setup" "$watcher"; do
  if [ ! -e "$needed" ]; then
    echo "run-sample: $needed is missing; build first (scripts/prepare.sh)" >&2
    exit 1
  fi
done

prefix=$build/wine/sample
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# No network: keep Wine from offering to download Mono. mshtml stays
# loadable: Game Explorer reads the game's definition through its res:
# protocol; the template prefix was made without Gecko.
export WINEDLLOVERRIDES="mscoree="

# End whatever a previous run left running in the sample prefix before
# replacing it.
[ -d "$prefix" ] && wineserver -k >/dev/null 2>&1 || true
rm -rf "$prefix"
cp -a "$template" "$prefix"
# The template's CD drives point at test folders; here D: is the sample
# disc and there are no others.
ln -sfn "$disc" "$prefix/dosdevices/d:"
rm -f "$prefix/dosdevices/e:" "$prefix/dosdevices/f:"

xvfb_pid=
finish() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" >/dev/null 2>&1 || true; fi
}
trap finish EXIT
trap 'exit 130' INT TERM

display_reachable() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
  elif command -v xset >/dev/null 2>&1; then
    xset q >/dev/null 2>&1
  elif [[ $DISPLAY =~ ^:([0-9]+) ]]; then
    [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]
  else
    return 0  # a remote display that cannot be checked here: try it
  fi
}

if display_reachable; then
  echo "Running the setup on $DISPLAY with the sample disc in drive D: ..."
  # The template keeps windows away from a window manager, which the test
  # displays lack; on the user's display the window manager takes them.
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  set +e
  wine "$setup" "$@"
  code=$?
  set -e
  wineserver -w
  echo "exit code $code"
  wine "$watcher" --report
  exit 0
fi

echo "No X display is reachable (DISPLAY=${DISPLAY:-unset}): running the setup with /a on an"
echo "Xvfb display of its own and taking screenshots of what it shows."
run=$build/sample-run
rm -rf "$run"
mkdir -p "$run"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.05; done
if [ ! -s "$run/display" ]; then
  echo "run-sample: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$run/display")
rm -f "$run/display"

# The watcher bounds the run itself; the timeout only guards the watcher.
[ $# -gt 0 ] || set -- /a
timeout -k 10 300 wine "$watcher" --shots "Z:${run//\//\\}" --timeout 180 -- "$@" || {
  echo "run-sample: the watcher failed or did not end (exit $?)" >&2
}

if command -v convert >/dev/null 2>&1; then
  for shot in "$run"/*.bmp; do
    [ -e "$shot" ] || continue
    convert "$shot" "${shot%.bmp}.png" && rm -f "$shot"
  done
  echo "Screenshots (PNG):"
else
  echo "Screenshots (BMP; install ImageMagick to get PNG):"
fi
ls -1 "$run" | sed "s|^|  $run/|"
