#!/bin/bash
# Checks a disc folder before it is pressed: runs the build's CHECKDISC.EXE
# (the setup's own loader, size measurement, banner and update-archive code,
# without the wizard) under Wine and prints every problem it finds.
#
# Usage: scripts/check-disc.sh [--build BUILD_DIR] DISC [TITLE] [N=FOLDER...]
#   DISC     the folder of the disc that carries SETUP.INI
#   TITLE    the title the edition looks for (default: the build's,
#            SETUP_EXPECTED_GAME_TITLE)
#   N=FOLDER the folder of disc N of a set, for items listed as N:ITEM
# The update archive checked is the build's SETUP.EXE's. Exit code 0 when
# the setup would install from the disc, 1 when it would not, 2 for a
# wrong command line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ "${1:-}" = --build ]; then
  build=$(cd "${2:?--build needs a folder}" && pwd)
  shift 2
fi
usage() { echo "usage: $0 [--build BUILD_DIR] DISC [TITLE] [N=FOLDER...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
[ -d "$1" ] || { echo "check-disc: $1 is not a folder" >&2; exit 2; }
disc=$(cd "$1" && pwd)
shift
args=()
if [ $# -gt 0 ] && ! [[ $1 =~ ^[0-9]= ]]; then
  args+=(--title "$1")
  shift
fi
windows_path() { echo "Z:$(echo "$1" | tr / '\\')"; }
for extra in "$@"; do
  [[ $extra =~ ^([0-9])=(.+)$ ]] || usage
  [ -d "${BASH_REMATCH[2]}" ] || { echo "check-disc: ${BASH_REMATCH[2]} is not a folder" >&2; exit 2; }
  folder=$(cd "${BASH_REMATCH[2]}" && pwd)
  args+=("${BASH_REMATCH[1]}=$(windows_path "$folder")")
done

checker=$build/src/CHECKDISC.EXE
template=$build/wine/template
for needed in "$checker" "$build/src/SETUP.EXE" "$template/system.reg"; do
  [ -e "$needed" ] || { echo "check-disc: $needed is missing; build first (scripts/prepare.sh)" >&2; exit 2; }
done
# A fresh prefix and a display of its own: the banners are loaded into a
# hidden window, as the wizard loads them. The disc is drive D:, a CD drive,
# so that its paths are as long as the setup's, which reads it from a drive
# root: a name that fits below D:\ can be too long below the folder's own
# path.
echo "check-disc: $disc is drive D:"
export SETUP_TEST_DISC_D=$disc
exec "$root/tests/harness/wine-run.sh" "$template" "$checker" "${args[@]}" 'D:\'
