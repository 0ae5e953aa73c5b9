#!/bin/bash
# Measures a generated disc tree of 20,000 files in 2,000 folders with
# measureInstallSizes under Wine, against the platform's floor (a bare
# FindFirstFileA walk of the same tree in the same process, alternating
# with it) and with du -sb natively, in the same run, and prints the times
# and their ratios. Not a test: nothing here passes or fails on speed.
# Times are the best and the median of ROUNDS rounds over a tree that is
# already in the page cache.
#   scripts/bench-install-sizes.sh [BUILD_DIR] [ROUNDS]
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
use_build "${1:-$root/build}"
rounds=${2:-9}
bench_exe=$build/tests/bench_install_sizes_bench.exe
require_built "$build" "$bench_exe" "$template/system.reg"

bench=$(mktemp -d "${TMPDIR:-/tmp}/bench-sizes.XXXXXX")
trap 'rm -rf "$bench"' EXIT
tree=$bench/DISC/DATA
python3 - "$tree" <<'PY'
import os, sys
tree = sys.argv[1]
files, leaves = 20000, 1990
for n in range(files):
    # Ten folders of 199 sub-folders each: 2,000 folders on two levels.
    leaf = n % leaves
    folder = os.path.join(tree, "L%d" % (leaf // 199), "D%04d" % leaf)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "F%05d.BIN" % n), "wb") as f:
        f.write(b"\x5a" * (n % 4096))
PY
expected=$(find "$tree" -type f -printf '%s\n' | awk '{s += $1} END {print s}')

du_times=()
for _ in $(seq "$rounds"); do
  start=$(date +%s.%N)
  du -sb "$tree" >/dev/null
  end=$(date +%s.%N)
  du_times+=("$(echo "$end - $start" | bc -l)")
done
best_du=$(printf '%s\n' "${du_times[@]}" | sort -g | head -n1)
median_du=$(printf '%s\n' "${du_times[@]}" | sort -g | sed -n "$(( rounds / 2 + 1 ))p")

output=$("$root/scripts/lib/wine-run.sh" "$template" "$bench_exe" "$(windows_path "$tree")" "$rounds" | tr -d '\r')
field() { echo "$output" | grep "^$1 " | sed -n "s/.* $2=\([0-9.]*\).*/\1/p"; }
ours_best=$(field measureInstallSizes best_seconds)
ours_median=$(field measureInstallSizes median_seconds)
bare_best=$(field bare_walk best_seconds)
bare_median=$(field bare_walk median_seconds)
bytes=$(field measureInstallSizes bytes)
bare_bytes=$(field bare_walk bytes)

echo "tree: 20000 files in 2000 folders, $expected bytes in files; best and median of $rounds rounds"
echo "measureInstallSizes (Wine): best ${ours_best} s, median ${ours_median} s, counted $bytes bytes"
echo "bare FindFirstFileA walk:   best ${bare_best} s, median ${bare_median} s, counted $bare_bytes bytes"
echo "du -sb (native):            best ${best_du} s, median ${median_du} s"
if [ "$bytes" != "$expected" ] || [ "$bare_bytes" != "$expected" ]; then
  echo "MISMATCH: measured $bytes and $bare_bytes bytes, files hold $expected" >&2
  exit 1
fi
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
echo "ratio measureInstallSizes / bare walk: best $(ratio "$ours_best" "$bare_best"), median $(ratio "$ours_median" "$bare_median")"
echo "ratio measureInstallSizes / du -sb:    best $(ratio "$ours_best" "$best_du"), median $(ratio "$ours_median" "$median_du")"
echo "ratio bare walk / du -sb:              best $(ratio "$bare_best" "$best_du"), median $(ratio "$bare_median" "$median_du")"
