#!/bin/bash
# Installs a generated disc of 512 MiB (2,000 files in 200 folders) through
# the real SETUP.EXE under Wine with /a, against the platform's floor
# measured in the same run: a bare program that walks the same tree with
# FindFirstFileA and copies it with the same SHFileOperationA call from the
# same CD drive (bench_bare_install.exe). Both also install a tiny disc, so
# that the figures beyond it leave out what every run costs. cp -r of the
# same tree on the same file system is timed beside them. Prints medians,
# ranges and ratios. Not a test: nothing here passes or fails on speed.
#   scripts/bench-install-copy.sh [BUILD_DIR] [ROUNDS]
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
use_build "${1:-$root/build}"
rounds=${2:-10}
bench_exe=$build/tests/bench_install_copy.exe
bare_exe=$build/tests/bench_bare_install.exe
require_built "$build" "$setup_exe" "$bench_exe" "$bare_exe" "$game_definition" "$template/system.reg"
title=$(cached_value "$build" SETUP_EXPECTED_GAME_TITLE)

# The discs, the cp -r copy and the test prefix all live under TMPDIR, so
# that every copy writes to the same file system and a disc can be moved
# into drive D: without copying.
bench=$(mktemp -d "${TMPDIR:-/tmp}/bench-install.XXXXXX")
trap 'rm -rf "$bench"' EXIT
make_disc() {  # folder total_bytes files folders
  python3 - "$@" <<'PY'
import os, struct, sys
disc, total, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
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
  iconv -f UTF-8 -t CP932 >"$1/SETUP.INI" <<INI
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
}
make_disc "$bench/large" $((512 << 20)) 2000 200
make_disc "$bench/tiny" 4096 1 1
# The game definition binary that the Game Explorer registration reads
# from the installation.
cp "$game_definition" "$bench/large/DATA/setup.dll"
cp "$game_definition" "$bench/tiny/DATA/setup.dll"
# The new discs reach the disk first, so that their write-back does not
# fall into the timed runs.
sync

now_ms() { date +%s%N | cut -c1-13; }
cp_times=()
for _ in $(seq "$rounds"); do
  start=$(now_ms)
  cp -r "$bench/large/DATA" "$bench/cp-copy"
  cp_times+=($(( $(now_ms) - start )))
  rm -rf "$bench/cp-copy"
done

# On a desktop with a window manager, as a player has one.
output=$(TMPDIR=$bench SETUP_TEST_TIMEOUT=$((rounds * 240)) SETUP_TEST_WINDOW_MANAGER=1 "$root/scripts/lib/wine-run.sh" "$template" "$bench_exe" \
  "$(windows_path "$setup_exe")" "$(windows_path "$bare_exe")" "$(windows_path "$bench/large")" "$(windows_path "$bench/tiny")" \
  Bench Copy "$rounds" | tr -d '\r') || { echo "$output" >&2; exit 1; }
echo "$output" | grep -v '^setup_ms\|^floor_ms\|^bare_'

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
cp_median=$(median "${cp_times[@]}")
setup_median=$(echo "$output" | sed -n 's/^setup_ms //p')
bare_median=$(echo "$output" | sed -n 's/^floor_ms //p')
echo "cp -r, large disc: median $cp_median ms (runs: ${cp_times[*]})"
awk -v s="$setup_median" -v b="$bare_median" -v c="$cp_median" 'BEGIN {
  printf "ratio SETUP.EXE / cp -r: %.2f\nratio bare / cp -r: %.2f\n", s / c, b / c }'
