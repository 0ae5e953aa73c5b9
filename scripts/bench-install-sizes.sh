#!/bin/bash
# Measures a generated disc tree of 20,000 files in 2,000 folders with
# measureInstallSizes under Wine and with du -sb natively, in the same run,
# and prints both times and their ratio. Not a test: nothing here passes or
# fails on speed. Each side's time is the best of ROUNDS rounds over a tree
# that is already in the page cache.
#   scripts/bench-install-sizes.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
bench_exe=$build/tests/bench_install_sizes_bench.exe
template=$build/wine/template
for file in "$bench_exe" "$template/system.reg"; do
  [ -e "$file" ] || { echo "missing $file: build the project first" >&2; exit 2; }
done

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

best_du=
for _ in $(seq "$rounds"); do
  start=$(date +%s.%N)
  du -sb "$tree" >/dev/null
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best_du" ] || [ "$(echo "$t < $best_du" | bc -l)" = 1 ]; then best_du=$t; fi
done

windows_path="Z:$(echo "$tree" | tr / '\\')"
line=$("$root/tests/harness/wine-run.sh" "$template" "$bench_exe" "$windows_path" "$rounds" | tr -d '\r' |
  grep '^measureInstallSizes')
best_wine=$(echo "$line" | sed -n 's/.*best_seconds=\([0-9.]*\).*/\1/p')
bytes=$(echo "$line" | sed -n 's/.*bytes=\([0-9]*\).*/\1/p')

echo "tree: 20000 files in 2000 folders, $expected bytes in files"
echo "measureInstallSizes (Wine): ${best_wine} s, counted $bytes bytes"
echo "du -sb (native):            ${best_du} s"
if [ "$bytes" != "$expected" ]; then echo "MISMATCH: measured $bytes bytes, files hold $expected" >&2; exit 1; fi
printf 'ratio measureInstallSizes / du -sb: %.2f\n' "$(echo "$best_wine / $best_du" | bc -l)"
