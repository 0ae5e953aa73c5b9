#!/bin/bash
# Ends the real SETUP.EXE /a at random moments and runs it again to its
# end, many rounds in parallel, each machine (prefix) of its own, and checks
# after each round that the rerun ended with exit code 1 and the whole
# installation, and that no fresh file (NAME.PID.N) stayed anywhere the
# setup writes (tests/e2e/killed_run_test.cpp, RandomKill.*, does the
# checks). Not part of the test suite: run it by hand after a build.
#
# Kinds of round:
#   delay     the run is ended (TerminateProcess) after a random time
#   point     the run is ended as it enters a random function of the
#             setup, at a random hit (the driver as its debugger)
#   powercut  every process of the prefix is killed at a random moment,
#             the wineserver first, so that what it had not yet saved of
#             the registry is lost, as after a power cut
#   rollback  the prompt for disc 2 is cancelled and the rollback ended
#             at a random moment or function
#
# Usage: soak-random-kills.sh [--seed N] [--workers N] [--minutes N]
#          [--delay N] [--point N] [--powercut N] [--rollback N]
#          [--max-delay-ms N]
# The counts are rounds of each kind; --minutes bounds the whole run (no
# round starts after it). Every round prints its seed; run one again with
# --seed SEED and a count of 1 of its kind.
set -u
# A CDPATH of the caller's would send cd to some other folder of the name.
unset CDPATH
root=$(cd -- "$(dirname "$0")/.." && pwd)
tool=soak-random-kills
# shellcheck source=scripts/lib/common.sh
. "$root/scripts/lib/common.sh"
use_build "${BUILD_DIR:-$root/build}"
exe=$build/tests/e2e_tests.exe
run=$root/scripts/lib/wine-run.sh
seed=$(date +%s)
workers=4
minutes=30
max_delay_ms=450
declare -A count=([delay]=0 [point]=0 [powercut]=0 [rollback]=0)
while [ $# -gt 0 ]; do
  case $1 in
    --seed) seed=$2 ;;
    --workers) workers=$2 ;;
    --minutes) minutes=$2 ;;
    --max-delay-ms) max_delay_ms=$2 ;;
    --delay | --point | --powercut | --rollback) count[${1#--}]=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
require_built "$build" "$exe" "$template/system.reg"
results=$(mktemp -d "${TMPDIR:-/tmp}/soak-random-kills.XXXXXX")
deadline=$(($(date +%s) + minutes * 60))
echo "seed $seed, $workers machines, results in $results"

rounds=()
for kind in delay point powercut rollback; do
  for ((i = 0; i < ${count[$kind]}; i++)); do rounds+=("$kind"); done
done

# The prefix's processes, found by the prefix path each was started with
# (one grep over every process's environment, so that the cut is not late).
prefix_pids() {
  grep -lzx "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}

power_cut() {
  local work=$1 delay_ms=$2 marker=$1/started pid
  for _ in $(seq 2400); do [ -f "$marker" ] && break; sleep 0.05; done
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  for pid in $(prefix_pids "$work/prefix"); do
    [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = wineserver ] && kill -9 "$pid" 2>/dev/null
  done
  for pid in $(prefix_pids "$work/prefix"); do kill -9 "$pid" 2>/dev/null; done
}

phase() {
  local work=$1 log=$2 test=$3
  SETUP_TEST_KEEP_WORK=$work "$run" "$template" "$exe" --gtest_also_run_disabled_tests \
    --gtest_filter="RandomKill.DISABLED_$test" >>"$log" 2>&1
}

worker() {
  local w=$1 work=$results/machine-$w index kind round_seed log verdict first left
  for ((index = w; index < ${#rounds[@]}; index += workers)); do
    [ "$(date +%s)" -lt "$deadline" ] || break
    kind=${rounds[index]}
    round_seed=$((seed + index))
    log=$results/round-$index
    export SOAK_KIND=$kind SOAK_SEED=$round_seed SOAK_MAX_DELAY_MS=$max_delay_ms
    SOAK_STARTED_MARKER="$(windows_path "$work")\\started"
    export SOAK_STARTED_MARKER
    rm -f "$work/started"
    phase "$work" "$log.reset.log" MachineWithoutTheGame || echo "round $index: the machine was not reset" >>"$results/summary"
    if [ "$kind" = powercut ]; then
      RANDOM=$round_seed
      local delay_ms=$(((RANDOM * 32768 + RANDOM) % max_delay_ms))
      echo "the prefix is ended $delay_ms ms after the start" >>"$log.first.log"
      power_cut "$work" "$delay_ms" &
      local killer=$!
      phase "$work" "$log.first.log" FirstRun
      wait "$killer"
      first="ended after ${delay_ms} ms"
      grep -q '^\[       OK \]' "$log.first.log" && first="$first, after the run's own end"
    else
      phase "$work" "$log.first.log" FirstRun
      first=$(grep -m1 -E '^round seed' "$log.first.log" | sed 's/^round seed [0-9]*, [a-z]*: //')
      first="$first, $(grep -m1 -oE 'the first run ended (with -?[0-9]+|killed)' "$log.first.log" | sed 's/the first run //')"
      grep -q '^\[  PASSED  \] 1 test' "$log.first.log" || first="$first, FIRST RUN CHECK FAILED"
    fi
    if phase "$work" "$log.again.log" RunAgain && grep -q '^\[  PASSED  \] 1 test' "$log.again.log"; then
      verdict=complete
    else
      verdict=FAILED
      cp -a "$work/prefix/drive_c/users" "$results/round-$index.users" 2>/dev/null
    fi
    left=$(grep -m1 '^left: ' "$log.again.log" | sed 's/^left: //')
    echo "round $index seed $round_seed $kind ($first; left $left): $verdict" | tee -a "$results/summary"
  done
  rm -rf "$work"
}

for ((w = 0; w < workers; w++)); do worker "$w" & done
wait
echo
for kind in delay point powercut rollback; do
  ran=$(grep -c " $kind (" "$results/summary" 2>/dev/null)
  failed=$(grep " $kind (" "$results/summary" 2>/dev/null | grep -c 'FAILED')
  echo "$kind: $ran rounds, $failed failed"
done
grep FAILED "$results/summary" && exit 1
exit 0
