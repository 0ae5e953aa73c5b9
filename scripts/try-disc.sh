#!/bin/bash
# Runs the real SETUP.EXE on a set of discs, in a Wine prefix of the
# project's own inside the build folder (BUILD_DIR/wine/NAME, renewed from
# the template prefix on every run, so each run finds a machine where the
# game was never installed; the user's own Wine prefix is never touched).
# The first disc (the one with SETUP.INI) is in drive D:, a CD drive; when
# the setup asks for disc N, the folder given as N=FOLDER goes into the
# drive (the main disc for a number without one) and the prompt is
# answered. A disc may be a folder or an image (.iso), read as Windows
# reads it.
#
# The setup looks for a disc whose SETUP.INI names the title it was built
# for, and carries the corrected files of its update folder. When TITLE
# (or --update) differs from the build's, an edition for it is configured
# and built first, in a build folder of its own
# (BUILD_DIR/editions-try/...).
#
# With a reachable X display the setup runs there for the user to click
# through (the discs are still changed when it asks). Without one it runs
# with /a on an Xvfb display of its own while a watcher takes a screenshot
# of every page and box, answers every box each time it appears, and ends
# a run that cannot go on (a disc for another title, a disc that was not
# given, a box that keeps coming back) saying why; the screenshots land in
# BUILD_DIR/NAME-run/. Either way it ends by printing the result, the exit
# code with its meaning and what the run left behind.
#
# Usage: scripts/try-disc.sh [OPTIONS] DISC [TITLE] [N=DISC...] [-- SETUP ARGUMENTS...]
#   --build BUILD_DIR   the build whose SETUP.EXE, watcher and Wine prefix
#                       are used (default: build/ in the repository)
#   --name NAME         the prefix BUILD_DIR/wine/NAME and the screenshots'
#                       folder BUILD_DIR/NAME-run (default: try)
#   --update FOLDER     the update folder of the edition tried (default:
#                       the build's SETUP_UPDATE_FOLDER)
#   --timeout SECONDS   the longest unattended run (default: 180)
#   the arguments after -- are given to SETUP.EXE (default: none with a
#   display, /a without one).
# Exit code 0 when the setup installed completely, 1 when it did not (the
# output says why), 2 for a wrong command line or a missing part.
set -euo pipefail
# A CDPATH of the caller's would send cd to some other folder of the name.
unset CDPATH
root=$(cd -- "$(dirname "$0")/.." && pwd)
tool=try-disc
# shellcheck source=scripts/disc-set.sh
. "$root/scripts/disc-set.sh"

usage() {
  echo "usage: $0 [--build BUILD_DIR] [--name NAME] [--update FOLDER] [--timeout SECONDS] DISC [TITLE] [N=DISC...] [-- SETUP ARGUMENTS...]" >&2
  exit 2
}
build=$root/build
name=try
update=
timeout_seconds=180
while [ $# -gt 0 ]; do
  case $1 in
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    # The build's template prefix lies beside the trial's: never that name.
    --name) [ $# -ge 2 ] && [[ $2 =~ ^[A-Za-z0-9._-]+$ ]] && [ "$2" != template ] || usage; name=$2; shift 2 ;;
    --update) [ $# -ge 2 ] && [ -d "$2" ] || usage; update=$(cd -- "$2" && pwd); shift 2 ;;
    --timeout) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; timeout_seconds=$2; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] && [ "$1" != -- ] || usage
disc_argument=$1
shift
title=
if [ $# -gt 0 ] && [ "$1" != -- ] && ! [[ $1 =~ ^[0-9]= ]]; then
  title=$1
  shift
fi
declare -A disc_arguments=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  [[ $1 =~ ^([0-9])=(.+)$ ]] || usage
  disc_arguments[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
  shift
done
if [ $# -gt 0 ]; then shift; fi
[ -d "$build" ] || { echo "try-disc: $(build_advice "$build")" >&2; exit 2; }
build=$(cd -- "$build" && pwd)

template=$build/wine/template
setup=$build/src/SETUP.EXE
watcher=$build/tests/sample_watch.exe
require_built "$build" "$template/system.reg" "$setup" "$watcher" "$build/tests/page_pacer.dll"

prefix=$build/wine/$name
run=$build/$name-run
rm -rf "$run"
mkdir -p "$run"
# Until the run's own clean-up is set below, an early end still removes
# what was read from the images.
trap 'rm -rf "$run/discs"' EXIT
# Images are read into the run's folder: the trial sees what the image holds.
declare -A disc_folders=()
disc_folders[main]=$(disc_folder "$disc_argument" "$run/discs" main)
for number in "${!disc_arguments[@]}"; do
  disc_folders[$number]=$(disc_folder "${disc_arguments[$number]}" "$run/discs" "$number")
done
disc=${disc_folders[main]}
if ! ls -- "$disc" | grep -ix setup.ini >/dev/null; then
  echo "try-disc: $disc_argument has no SETUP.INI in its root" >&2
  exit 2
fi

build_title=$(cached_value "$build" SETUP_EXPECTED_GAME_TITLE)
build_update=$(cached_value "$build" SETUP_UPDATE_FOLDER)
[ -n "$title" ] || title=$build_title
[ -n "$update" ] || update=$build_update
# The disc's title, for a hint when it is not the one the setup looks for
# (the file is code page 932).
disc_title=$(cat "$disc"/[Ss][Ee][Tt][Uu][Pp].[Ii][Nn][Ii] | LC_ALL=C sed -n 's/^GameTitle=//p' | head -n1 |
  LC_ALL=C tr -d '\r' | iconv -f CP932 -t UTF-8 2>/dev/null || true)
if [ "$title" != "$build_title" ] || [ "$update" != "$build_update" ]; then
  edition=$build/editions-try/$(printf '%s\n%s' "$title" "$update" | md5sum | cut -c1-16)
  echo "Building an edition for the title \"$title\" with the update folder $update in $edition ..."
  mkdir -p "$edition"
  began=$SECONDS
  if ! { cmake -S "$root" -B "$edition" -DSETUP_EDITION_ONLY=ON -DSETUP_EXPECTED_GAME_TITLE="$title" \
           -DSETUP_UPDATE_FOLDER="$update" -DSETUP_MAIN_BUILD="$build" &&
         cmake --build "$edition" --target setup -j6; } 2>&1 | tee "$edition/build.log" |
       { grep --line-buffered -E '^\[ *[0-9]+%\]' || true; } | sed -u 's/^/  /'; then
    tail -n 30 "$edition/build.log" >&2
    echo "try-disc: the edition could not be built (log: $edition/build.log)" >&2
    exit 2
  fi
  echo "  built in $((SECONDS - began)) s"
  setup=$edition/src/SETUP.EXE
fi
if [ -n "$disc_title" ] && [ "$disc_title" != "$title" ]; then
  echo "try-disc: the disc names the title \"$disc_title\", the setup looks for \"$title\";" >&2
  echo "          it will not find its disc. Give the disc's title as TITLE to try an edition for it." >&2
fi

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
# The template's CD drives point at test folders; here D: holds the disc
# set and there are no others.
ln -sfn "$disc" "$prefix/dosdevices/d:"
rm -f "$prefix/dosdevices/e:" "$prefix/dosdevices/f:"

xvfb_pid=
finish() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" >/dev/null 2>&1 || true; fi
  rm -rf "$run/discs"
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

watch_options=(--setup "$(windows_path "$setup")" --main-disc "$(windows_path "$disc")")
for number in "${!disc_arguments[@]}"; do
  watch_options+=(--disc "$number=$(windows_path "${disc_folders[$number]}")")
done
if display_reachable; then
  echo "Running $setup on $DISPLAY with the disc $disc_argument in drive D: ..."
  # The template keeps windows away from a window manager, which the test
  # displays lack; on the user's display the window manager takes them.
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  watch_options+=(--interactive)
  watch_bound=()
else
  echo "No X display is reachable (DISPLAY=${DISPLAY:-unset}): running the setup with /a on an"
  echo "Xvfb display of its own and taking screenshots of what it shows."
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do [ -s "$run/display" ] && break; sleep 0.05; done
  if [ ! -s "$run/display" ]; then
    echo "try-disc: Xvfb did not start" >&2
    exit 2
  fi
  export DISPLAY=:$(head -n1 "$run/display")
  rm -f "$run/display"
  [ $# -gt 0 ] || set -- /a
  watch_options+=(--shots "$(windows_path "$run")" --timeout "$timeout_seconds")
  # The watcher bounds the run itself; this only guards the watcher.
  watch_bound=(timeout -k 10 $((timeout_seconds + 120)))
fi

# The watcher asks for a disc with a line "swap-disc KEY" and waits until
# the drive shows it; every other line is for the user.
log=$run/watch.log
: >"$log"
"${watch_bound[@]}" wine "$watcher" "${watch_options[@]}" -- "$@" >"$log" &
watch_pid=$!
while IFS= read -r line; do
  case $line in
    "swap-disc "*)
      key=${line#swap-disc }
      ln -sfn "${disc_folders[$key]}" "$prefix/dosdevices/d:" ;;
    *) printf '%s\n' "$line" ;;
  esac
done < <(tail -n +1 -s 0.1 -f --pid="$watch_pid" "$log")
set +e
wait "$watch_pid"
result=$?
set -e
case $result in
  0 | 1) ;;
  124 | 137) echo "try-disc: the watcher did not end in time" >&2; result=1 ;;
  *) echo "try-disc: the watcher failed (exit $result)" >&2; result=1 ;;
esac

if [ -z "$xvfb_pid" ]; then exit "$result"; fi
if command -v convert >/dev/null 2>&1; then
  for shot in "$run"/*.bmp; do
    [ -e "$shot" ] || continue
    convert "$shot" "${shot%.bmp}.png" && rm -f "$shot"
  done
  echo "Screenshots (PNG):"
else
  echo "Screenshots (BMP; install ImageMagick to get PNG):"
fi
for shot in "$run"/*.png "$run"/*.bmp; do
  if [ -e "$shot" ]; then printf '  %s\n' "$shot"; fi
done
exit "$result"
