#!/bin/bash
# Installs a generated disc of 1 GiB (2,000 files in 200 folders) through
# the real SETUP.EXE under Wine with /a, and times cp -r of the same tree
# on the same file system in the same run. Prints the times and the ratio.
# Not a test: nothing here passes or fails on speed.
#   scripts/bench-install-copy.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
setup_exe=$build/src/SETUP.EXE
bench_exe=$build/tests/bench_install_copy.exe
template=$build/wine/template
for file in "$setup_exe" "$bench_exe" "$template/system.reg"; do
  [ -e "$file" ] || { echo "missing $file: build the project first" >&2; exit 2; }
done
title=$(sed -n 's/^SETUP_EXPECTED_GAME_TITLE:STRING=//p' "$build/CMakeCache.txt")

# The disc, the cp -r copy and the test prefixes all live under TMPDIR, so
# that both copies write to the same file system and the disc can be moved
# into drive D: without copying.
bench=$(mktemp -d "${TMPDIR:-/tmp}/bench-install.XXXXXX")
trap 'rm -rf "$bench"' EXIT
disc=$bench/disc
python3 - "$disc" <<'PY'
import os, struct, sys
disc = sys.argv[1]
total, files, folders = 1 << 30, 2000, 200
block = os.urandom(1 << 20)
for n in range(files):
    folder = os.path.join(disc, "DATA", "D%03d" % (n % folders))
    os.makedirs(folder, exist_ok=True)
    size = total // files + (1 if n < total % files else 0)
    start = (n * 4099) % (len(block) - size)
    with open(os.path.join(folder, "F%04d.BIN" % n), "wb") as f:
        f.write(block[start:start + size])
width = height = 8
pixels = b"\x40\x80\xc0" * width * height
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
with open(os.path.join(disc, "BANNER.BMP"), "wb") as f:
    f.write(struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) + info + pixels)
PY
iconv -f UTF-8 -t CP932 >"$disc/SETUP.INI" <<INI
[SETUP]
CompanyName=Bench
GameTitle=$title
GameDir=Copy
GameExe=GAME.EXE
UninstExe=UNINST.EXE
SetupBmp=BANNER.BMP
InstallSelects=1
InstallTitle0=標準
InstallFiles0=DATA
Shortcuts=0
INI

now_ms() { date +%s%N | cut -c1-13; }
disc_windows="Z:$(echo "$disc" | tr / '\\\\')"
setup_windows="Z:$(echo "$setup_exe" | tr / '\\\\')"
setup_times=() cp_times=()
for round in $(seq "$rounds"); do
  start=$(now_ms)
  cp -r "$disc/DATA" "$bench/cp-copy"
  cp_times+=($(( $(now_ms) - start )))
  rm -rf "$bench/cp-copy"

  output=$(TMPDIR=$bench "$root/tests/harness/wine-run.sh" "$template" "$bench_exe" \
    "$setup_windows" "$disc_windows" Bench Copy | tr -d '\r') || { echo "$output" >&2; exit 1; }
  setup_ms=$(echo "$output" | sed -n 's/^setup_ms //p')
  setup_times+=(${setup_ms%.*})
  echo "round $round: SETUP.EXE /a ${setup_times[-1]} ms, cp -r ${cp_times[-1]} ms"
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
setup_median=$(median "${setup_times[@]}")
cp_median=$(median "${cp_times[@]}")
echo "median of $rounds: SETUP.EXE /a $setup_median ms, cp -r $cp_median ms"
awk -v s="$setup_median" -v c="$cp_median" 'BEGIN { printf "ratio SETUP.EXE / cp -r: %.2f\n", s / c }'
