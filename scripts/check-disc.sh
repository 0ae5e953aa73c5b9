#!/bin/bash
# Checks a set of discs before it is pressed: runs the build's CHECKDISC.EXE
# (the setup's own loader, size measurement, banner and update-archive code,
# without the wizard) under Wine and prints every problem it finds. A disc
# may be a folder or an image (.iso); an image is checked for what Windows
# reads from it (its Joliet names), so that a name it cannot keep shows up
# as a missing file.
#
# Usage: scripts/check-disc.sh [--build BUILD_DIR] DISC [TITLE] [N=DISC...]
#   --build  the build whose CHECKDISC.EXE and SETUP.EXE are used: its
#            title and its update archive (default: build/ in the
#            repository; an edition's build for an edition)
#   DISC     the disc that carries SETUP.INI
#   TITLE    the title the edition looks for (default: the build's,
#            SETUP_EXPECTED_GAME_TITLE)
#   N=DISC   disc N of a set, for items listed as N:ITEM
# Exit code 0 when the setup would install from the discs, 1 when it would
# not, 2 for a wrong command line or a missing part.
set -euo pipefail
# A CDPATH of the caller's would send cd to some other folder of the name.
unset CDPATH
root=$(cd -- "$(dirname "$0")/.." && pwd)
tool=check-disc
# shellcheck source=scripts/lib/common.sh
. "$root/scripts/lib/common.sh"
# shellcheck source=scripts/lib/discs.sh
. "$root/scripts/lib/discs.sh"

usage() { echo "usage: $0 [--build BUILD_DIR] DISC [TITLE] [N=DISC...]" >&2; exit 2; }
build=$root/build
if [ "${1:-}" = --build ]; then
  [ $# -ge 2 ] || usage
  build=$2
  shift 2
fi
[ $# -ge 1 ] || usage
build=$(build_folder "$build")
checker=$build/src/CHECKDISC.EXE
template=$build/wine/template
require_built "$build" "$checker" "$build/src/SETUP.EXE" "$template/system.reg"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
disc=$(disc_folder "$1" "$scratch" main)
shift
args=()
if [ $# -gt 0 ] && ! [[ $1 =~ ^[0-9]= ]]; then
  args+=(--title "$1")
  shift
fi
for extra in "$@"; do
  [[ $extra =~ ^([0-9])=(.+)$ ]] || usage
  folder=$(disc_folder "${BASH_REMATCH[2]}" "$scratch" "${BASH_REMATCH[1]}")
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
"$root/tests/harness/wine-run.sh" "$template" "$checker" "${args[@]}" 'D:\'
result=$?
set -e
exit $result
