#!/bin/bash
# Runs a disc's own SETUP.EXE on a set of discs, in a Wine prefix of the
# project's own inside the build folder (BUILD_DIR/wine/NAME, renewed from
# the template prefix on every run, so each run finds a machine where the
# game was never installed; the user's own Wine prefix is never touched).
# The first disc (the one with SETUP.INI) is in drive D:, a CD drive; when
# the setup asks for disc N, the folder given as N=FOLDER goes into the
# drive (the main disc for a number without one) and the prompt is
# answered. A disc may be a folder or an image (.iso), read as Windows
# reads it.
#
# The setup run is the one the main disc carries in its root, as a player
# starts it, so that a disc whose SETUP.EXE is not the rebuilt edition
# shows it. --build-setup runs the build's SETUP.EXE instead. When TITLE
# (or --update) differs from the build's, an edition for it is configured
# and built first, in a build folder of its own (BUILD_DIR/editions-try/...),
# and run.
#
# With a reachable X display the setup runs there for the user to click
# through (the discs are still changed when it asks). Without one it runs
# on an Xvfb display of its own while a watcher walks it (with /a, or
# choosing the type given with --type), takes a picture of every page and
# box, answers every box each time it appears, and ends a run that cannot
# go on (a disc for another title, a disc that was not given, a box that
# keeps coming back) saying why; the pictures land in BUILD_DIR/NAME-run/.
# Either way it ends with a summary (the result, the exit code with its
# meaning, the counts of files, shortcuts and records) and writes the full
# listing of what the run left behind to BUILD_DIR/NAME-run/listing.txt.
#
# The prefix is removed at the end (it is about as large as the template,
# some 600 MB); the listing keeps what the run left behind. --keep leaves
# it for a look around.
#
# Usage: scripts/try-disc.sh [OPTIONS] DISC [TITLE] [N=DISC...] [-- SETUP ARGUMENTS...]
#   --build BUILD_DIR   the build whose watcher and Wine prefix are used
#                       (default: build/ in the repository)
#   --build-setup       run the build's SETUP.EXE, not the disc's
#   --type N            install type N (0 to 2): the watcher walks the
#                       wizard and chooses it (default: /a, DefaultSelect)
#   --directx           the DirectX setup library is a stand-in that
#                       records its call and reports success (also in
#                       place of a dsetup.dll on the disc); unattended,
#                       the watcher walks the wizard and ticks the box
#   --name NAME         the prefix BUILD_DIR/wine/NAME and the pictures'
#                       folder BUILD_DIR/NAME-run (default: try)
#   --keep              keep the prefix BUILD_DIR/wine/NAME after the run
#   --update FOLDER     the update folder of the edition tried (default:
#                       the build's SETUP_UPDATE_FOLDER)
#   --timeout SECONDS   the longest unattended run (default: 180)
#   the arguments after -- are given to SETUP.EXE (default: none with a
#   display or with --type, /a otherwise).
# Exit code 0 when the setup installed completely, 1 when it did not (the
# output says why), 2 for a wrong command line or a missing part.
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
# shellcheck source=scripts/lib/discs.sh
. "$root/scripts/lib/discs.sh"
for part in trial-setup trial-prefix trial-watch; do
  # shellcheck source=/dev/null
  . "$root/scripts/lib/$part.sh"
done

usage() {
  echo "usage: $0 [--build BUILD_DIR] [--build-setup] [--type N] [--directx] [--name NAME] [--keep] [--update FOLDER]" >&2
  echo "       [--timeout SECONDS]" >&2
  echo "       DISC [TITLE] [N=DISC...] [-- SETUP ARGUMENTS...]" >&2
  exit 2
}
build=$root/build
name=try
update=
timeout_seconds=180
build_setup=no
type=
directx=no
keep=no
while [ $# -gt 0 ]; do
  case $1 in
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --build-setup) build_setup=yes; shift ;;
    # The wizard offers at most three types.
    --type) [ $# -ge 2 ] && [[ $2 =~ ^[0-2]$ ]] || usage; type=$2; shift 2 ;;
    --directx) directx=yes; shift ;;
    --keep) keep=yes; shift ;;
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
use_build "$build"
require_built "$build" "$template/system.reg" "$setup_exe" "$watcher" "$page_pacer"
[ $directx = no ] || require_built "$build" "$standin"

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

choose_trial_setup "$build" "$disc" "$disc_argument"
# With the stand-in, a disc's own dsetup.dll gives way to it in the drive.
if [ $directx = yes ]; then
  stand_in_views "$run/discs" "$standin"
  disc=${disc_folders[main]}
fi

wine_environment "$prefix" "$(template_locale "$template")"
renew_trial_prefix "$prefix" "$template" "$disc"

finish() {
  end_wine_programs "$prefix"
  stop_xvfb
  rm -rf "$run/discs"
  [ $keep = yes ] || rm -rf "$prefix"
}
trap finish EXIT
trap 'exit 130' INT TERM

[ $directx = no ] || install_system_stand_in "$prefix" "$standin"

listing=$run/listing.txt
further_disc_options disc_options
watch_options=(--setup "$setup_path" --main-disc "$(windows_path "$disc")" --listing "$(windows_path "$listing")")
[ -z "$type" ] || watch_options+=(--type "$type")
watch_options+=("${disc_options[@]}")
# On the user's display, as on the trial's own, a window manager takes the
# setup's windows.
let_window_manager_manage "$prefix"
if display_reachable; then
  echo "Running $setup_shown on $DISPLAY with the disc $disc_argument in drive D: ..."
  watch_options+=(--interactive)
  watch_bound=()
else
  echo "No X display is reachable (DISPLAY=${DISPLAY:-unset}): running $setup_shown"
  echo "${type:+with the type $type }on an Xvfb display of its own and taking pictures of what it shows."
  start_desktop "$run"
  # The watcher walks the wizard itself to choose a type or tick DirectX.
  [ $directx = no ] || watch_options+=(--directx)
  [ $# -gt 0 ] || [ -n "$type" ] || [ $directx = yes ] || set -- /a
  watch_options+=(--shots "$(windows_path "$run")" --timeout "$timeout_seconds")
  # The watcher bounds the run itself; this only guards the watcher.
  watch_bound=(timeout -k 10 $((timeout_seconds + 120)))
fi

# The watcher asks for a disc with a line "swap-disc KEY" and waits until
# the drive shows it; every other line is for the user.
run_watcher "$run/watch.log" "$prefix" "${watch_bound[@]}" wine "$watcher" "${watch_options[@]}" -- "$@"
[ -z "$xvfb_pid" ] || show_pictures "$run"
show_summary "$listing"
if [ $directx = yes ]; then
  if [ -s "$prefix/$stand_in_record" ]; then
    echo "the DirectX setup was called: $(tr -d '\r' <"$prefix/$stand_in_record" | paste -sd' ')"
  else
    echo "the DirectX setup was not called"
  fi
fi
[ $keep = no ] || echo "the prefix is kept: $prefix"
exit "$watch_result"
