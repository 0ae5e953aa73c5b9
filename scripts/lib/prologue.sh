# Sourced first by the engineer's scripts: strict bash, the repository's
# root in $root, the script's name (without .sh) in $tool for its
# messages, and what the scripts share (common.sh).
set -euo pipefail
# A CDPATH of the caller's would send cd to some other folder of the name.
unset CDPATH
root=$(cd -- "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tool=$(basename "$0" .sh)
# shellcheck source=scripts/lib/common.sh
. "$root/scripts/lib/common.sh"
