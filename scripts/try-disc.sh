#!/bin/bash
# Runs the real SETUP.EXE on a disc folder, in a Wine prefix of the
# project's own inside the build folder (BUILD_DIR/wine/NAME, renewed from
# the template prefix on every run, so each run finds a machine where the
# game was never installed; the user's own Wine prefix is never touched).
# The disc folder is drive D:, a CD drive.
#
# The setup looks for a disc whose SETUP.INI names the title it was built
# for. When TITLE is given and differs from the build's, an edition for it
# is configured and built first, in a build folder of its own
# (BUILD_DIR/editions-try/...), with the same update folder.
#
# With a reachable X display the setup runs there for the user to click
# through. Without one it runs with /a on an Xvfb display of its own while
# a watcher takes a screenshot of every window the setup shows and answers
# its message boxes; the screenshots land in BUILD_DIR/NAME-run/.
# Either way it ends by printing what the run left behind.
#
# Usage: scripts/try-disc.sh [--build BUILD_DIR] [--name NAME] DISC [TITLE] [-- SETUP ARGUMENTS...]
#   BUILD_DIR defaults to build/ in the repository, NAME to "try"; the
#   arguments after -- are given to SETUP.EXE (default: none with a
#   display, /a without one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
name=try
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --name) name=${2:?--name needs a name}; shift 2 ;;
    *) break ;;
  esac
done
usage() { echo "usage: $0 [--build BUILD_DIR] [--name NAME] DISC [TITLE] [-- SETUP ARGUMENTS...]" >&2; exit 2; }
[ $# -ge 1 ] && [ "$1" != -- ] || usage
[ -d "$1" ] || { echo "try-disc: $1 is not a folder" >&2; exit 2; }
disc=$(cd "$1" && pwd)
shift
title=
if [ $# -gt 0 ] && [ "$1" != -- ]; then
  title=$1
  shift
fi
if [ $# -gt 0 ]; then
  [ "$1" = -- ] || usage
  shift
fi
build=$(cd "$build" && pwd)

template=$build/wine/template
setup=$build/src/SETUP.EXE
watcher=$build/tests/sample_watch.exe
if ! ls "$disc" | grep -qix setup.ini; then
  echo "try-disc: $disc has no SETUP.INI in its root" >&2
  exit 1
fi
for needed in "$template/system.reg" "$setup" "$watcher"; do
  if [ ! -e "$needed" ]; then
    echo "try-disc: $needed is missing; build first (scripts/prepare.sh)" >&2
    exit 1
  fi
done

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
build_title=$(cached SETUP_EXPECTED_GAME_TITLE)
# The disc's title, for a hint when it is not the one the setup looks for
# (the file is code page 932).
disc_title=$(cat "$disc"/[Ss][Ee][Tt][Uu][Pp].[Ii][Nn][Ii] | LC_ALL=C sed -n 's/^GameTitle=//p' | head -n1 |
  LC_ALL=C tr -d '\r' | iconv -f CP932 -t UTF-8 2>/dev/null || true)
if [ -n "$title" ] && [ "$title" != "$build_title" ]; then
  edition=$build/editions-try/$(printf '%s' "$title" | md5sum | cut -c1-16)
  echo "Building an edition for the title \"$title\" in $edition ..."
  mkdir -p "$edition"
  if ! { cmake -S "$root" -B "$edition" -DSETUP_EXPECTED_GAME_TITLE="$title" \
           -DSETUP_UPDATE_FOLDER="$(cached SETUP_UPDATE_FOLDER)" -DBUILD_TESTING=OFF &&
         cmake --build "$edition" --target setup -j6; } >"$edition/build.log" 2>&1; then
    tail -n 30 "$edition/build.log" >&2
    echo "try-disc: the edition could not be built (log: $edition/build.log)" >&2
    exit 1
  fi
  setup=$edition/src/SETUP.EXE
  build_title=$title
fi
if [ -n "$disc_title" ] && [ "$disc_title" != "$build_title" ]; then
  echo "try-disc: the disc names the title \"$disc_title\", the setup looks for \"$build_title\";" >&2
  echo "          it will ask for its disc. Give the disc's title as TITLE to build an edition for it." >&2
fi

prefix=$build/wine/$name
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# No network: keep Wine from offering to download Mono. mshtml stays
# loadable: Game Explorer reads the game's definition through its res:
# protocol; the template prefix was made without Gecko.
export WINEDLLOVERRIDES="mscoree="

# End whatever a previous run left running in this prefix before
# replacing it.
[ -d "$prefix" ] && wineserver -k >/dev/null 2>&1 || true
rm -rf "$prefix"
cp -a "$template" "$prefix"
# The template's CD drives point at test folders; here D: is the disc
# and there are no others.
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
  echo "Running $setup on $DISPLAY with the disc $disc in drive D: ..."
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
run=$build/$name-run
rm -rf "$run"
mkdir -p "$run"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.05; done
if [ ! -s "$run/display" ]; then
  echo "try-disc: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$run/display")
rm -f "$run/display"

# The watcher bounds the run itself; the timeout only guards the watcher.
[ $# -gt 0 ] || set -- /a
timeout -k 10 300 wine "$watcher" --setup "Z:${setup//\//\\}" --shots "Z:${run//\//\\}" --timeout 180 -- "$@" || {
  echo "try-disc: the watcher failed or did not end (exit $?)" >&2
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
