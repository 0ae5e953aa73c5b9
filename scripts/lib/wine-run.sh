#!/bin/bash
# Runs one Windows program under Wine (a test program of CTest, or a
# script's helper) in a fresh copy of the template prefix, on an Xvfb
# display of its own (with a window manager, openbox, as a player's desktop
# has one, when SETUP_TEST_WINDOW_MANAGER=1), with the empty CD drive
# folders $SETUP_TEST_WORK/discs/{d,e,f} (D: is the folder
# SETUP_TEST_DISC_D when that is set), its desktop held from before the
# program starts. Everything it started is ended afterwards.
#
# SETUP_TEST_TMPFS lists small tmpfs file systems for the program, each
# WHERE:OPTIONS (mount options such as size=320k or size=64k,ro), separated
# by blanks. WHERE is a drive letter, which becomes a drive of that letter,
# or a letter, a slash and a path: a folder inside that drive (c/Locked is
# C:\Locked), mounted over. They are mounted in a mount namespace of the
# run's own, so that they go with its last process even when the runner is
# killed, and are unmounted at the end as well. Mounting needs root.
#
# SETUP_TEST_PREFIX names another kind of machine (win64, cp1252; see
# make-template-prefix.sh): the template TEMPLATE_PREFIX-KIND made beside
# the given one is copied instead. The program runs in the locale that the
# template names in its file test-locale.
# SETUP_TEST_KEEP_WORK names a folder to run in instead of a fresh one: its
# prefix is made there on the first run and kept, with the drive folders,
# for the next (scripts/soak-random-kills.sh runs one machine's rounds so).
# Usage: wine-run.sh TEMPLATE_PREFIX PROGRAM [ARGS...]
set -u
tool=wine-run.sh
# shellcheck source=scripts/lib/wine.sh
. "$(dirname "$0")/wine.sh"
if [ -n "${SETUP_TEST_TMPFS:-}" ] && [ -z "${SETUP_TEST_OWN_MOUNTS:-}" ]; then
  SETUP_TEST_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
template=$1
shift
if [ -n "${SETUP_TEST_PREFIX:-}" ]; then
  template=$template-$SETUP_TEST_PREFIX
  if [ ! -f "$template/system.reg" ]; then
    echo "wine-run.sh: no template prefix $template (SETUP_TEST_PREFIX=$SETUP_TEST_PREFIX)" >&2
    exit 1
  fi
fi
if [ -n "${SETUP_TEST_KEEP_WORK:-}" ]; then
  work=$SETUP_TEST_KEEP_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/setup-test.XXXXXX")
fi
mounted=()
cleanup() {
  end_wine_programs "$work/prefix"
  stop_xvfb
  # The innermost first; a mount still busy is detached lazily, so that
  # nothing of it outlives the run.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
  done
  if [ -z "${SETUP_TEST_KEEP_WORK:-}" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Hard links keep the copy cheap; the files Wine rewrites in place (the
# registry hives and INI files) get copies of their own.
if [ ! -d "$work/prefix" ]; then
  cp -al "$template" "$work/prefix"
  (cd "$template" && find . -type f \( -name '*.reg' -o -iname '*.ini' \)) | while read -r file; do
    cp --remove-destination "$template/$file" "$work/prefix/$file"
  done
fi
mkdir -p "$work/discs/d" "$work/discs/e" "$work/discs/f"
for entry in ${SETUP_TEST_TMPFS:-}; do
  where=${entry%%:*}
  options=${entry#*:}
  letter=${where:0:1}
  if [ "$letter" = c ]; then drive=$work/prefix/drive_c; else drive=$work/drives/$letter; fi
  if [ "$where" = "$letter" ]; then target=$drive; else target=$drive/${where#*/}; fi
  mkdir -p "$target"
  if ! mount -t tmpfs -o "$options" tmpfs "$target"; then
    echo "wine-run.sh: cannot mount a tmpfs ($options) at $target: mounting needs root" >&2
    exit 1
  fi
  mounted+=("$target")
  [ "$where" = "$letter" ] && ln -sfn "$target" "$work/prefix/dosdevices/$letter:"
done
# A folder of the caller's in drive D: instead of the empty one.
if [ -n "${SETUP_TEST_DISC_D:-}" ]; then
  rmdir "$work/discs/d"
  ln -s "$SETUP_TEST_DISC_D" "$work/discs/d"
fi

start_xvfb "$work"
if [ "${SETUP_TEST_WINDOW_MANAGER:-}" = 1 ]; then
  start_window_manager "$work" || exit 1
  let_window_manager_manage "$work/prefix"
fi

wine_environment "$work/prefix" "$(template_locale "$template")"
export SETUP_TEST_WORK=$work
# The desktop holder takes the session's desktop before the program does and
# keeps it for the whole run (see tests/harness/desktop_holder.cpp).
if [ -f "$work/prefix/desktop-holder.exe" ]; then
  wine "$work/prefix/desktop-holder.exe" >"$work/desktop-ready" 2>/dev/null &
  holder_pid=$!
  for _ in $(seq 2400); do
    grep -q ready "$work/desktop-ready" 2>/dev/null && break
    kill -0 "$holder_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q ready "$work/desktop-ready" 2>/dev/null || echo "wine-run.sh: the desktop holder did not start" >&2
fi
timeout -k 5 "${SETUP_TEST_TIMEOUT:-240}" wine "$@"
