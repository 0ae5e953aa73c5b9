#!/bin/bash
# Checks a set of discs before it is pressed: runs the build's CHECKDISC.EXE
# (the setup's own loader, size measurement, banner and update-archive code,
# without the wizard) under Wine and prints every problem it finds. A disc
# may be a folder or an image (.iso); an image is checked for what Windows
# reads from it (its Joliet names), so that a name it cannot keep shows up
# as a missing file.
#
# When that static check finds no fault, the check tries the disc: the
# disc's own SETUP.EXE installs every type in a throwaway prefix, as the
# trial (try-disc.sh) does, the discs of a set swapped as it asks, the
# DirectX box ticked with a stand-in for the DirectX setup library; then
# CHECKARRIVAL.EXE compares what arrived with the setup's copy plan. A
# static fault ends the check before the trial: the setup would not
# install such a disc anyway.
#
# Usage: scripts/check-disc.sh [--build BUILD_DIR] [--static] [--timeout SECONDS] DISC [TITLE] [N=DISC...]
#   --build    the build whose CHECKDISC.EXE and SETUP.EXE are used: its
#              title and its update archive (default: build/ in the
#              repository; an edition's build for an edition)
#   --static   the quick static check alone, without the trial
#   --timeout  the longest installation of one type in the trial
#              (default: 300)
#   DISC     the disc that carries SETUP.INI
#   TITLE    the title the edition looks for (default: the build's,
#            SETUP_EXPECTED_GAME_TITLE)
#   N=DISC   disc N of a set, for items listed as N:ITEM
# Exit code 0 when the setup would install from the discs, 1 when it would
# not, 2 for a wrong command line or a missing part.
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
# shellcheck source=scripts/lib/discs.sh
. "$root/scripts/lib/discs.sh"

usage() { echo "usage: $0 [--build BUILD_DIR] [--static] [--timeout SECONDS] DISC [TITLE] [N=DISC...]" >&2; exit 2; }
build=$root/build
static_only=no
trial_timeout=300
while [ $# -gt 0 ]; do
  case $1 in
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --static) static_only=yes; shift ;;
    --timeout) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; trial_timeout=$2; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
use_build "$build"
require_built "$build" "$checker" "$setup_exe" "$template/system.reg"
[ $static_only = yes ] || require_built "$build" "$arrival" "$standin" "$watcher" "$page_pacer" "$zr4tool"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
disc=$(disc_folder "$1" "$scratch" main)
declare -A disc_folders=([main]=$disc)
shift
args=()
if [ $# -gt 0 ] && ! [[ $1 =~ ^[0-9]= ]]; then
  args+=(--title "$1")
  shift
fi
for extra in "$@"; do
  [[ $extra =~ ^([0-9])=(.+)$ ]] || usage
  folder=$(disc_folder "${BASH_REMATCH[2]}" "$scratch" "${BASH_REMATCH[1]}")
  disc_folders[${BASH_REMATCH[1]}]=$folder
  args+=("${BASH_REMATCH[1]}=$(windows_path "$folder")")
done

# A fresh prefix and a display of its own: the banners are loaded into a
# hidden window, as the wizard loads them. The disc is drive D:, a CD drive,
# so that its paths are as long as the setup's, which reads it from a drive
# root: a name that fits below D:\ can be too long below the folder's own
# path.
echo "check-disc: $disc is drive D:"
export SETUP_TEST_DISC_D=$disc
set +e
"$root/scripts/lib/wine-run.sh" "$template" "$checker" "${args[@]}" 'D:\'
result=$?
set -e
[ $result -eq 0 ] && [ $static_only = no ] || exit $result

for part in trial-prefix trial-watch check-trial; do
  # shellcheck source=/dev/null
  . "$root/scripts/lib/$part.sh"
done
echo
echo "Trial (every type installed by the disc's own SETUP.EXE in a throwaway prefix, DirectX ticked)"
try_every_type
echo
if [ $trial_faults -eq 0 ]; then
  echo "the trial: 0 fault(s), $trial_warnings warning(s): the setup installs this disc completely in every type"
  exit 0
fi
echo "the trial: $trial_faults fault(s), $trial_warnings warning(s): the setup would not install this disc completely"
exit 1
