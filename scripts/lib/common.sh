# Sourced by the engineer's scripts (through scripts/lib/prologue.sh, or
# directly): what several of them do with a build, with paths for Wine and
# with a display. Expects $root (the repository) and $tool (the command's
# name, for its messages).

# The Windows path of an absolute unix path, as Wine's drive Z: shows it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The CMake cache value of NAME in the build folder BUILD.
cached_value() {
  [ -f "$1/CMakeCache.txt" ] || return 0
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# How to make what a build lacks: the main build is prepare.sh's, any other
# one (an edition's) is built where it was configured.
build_advice() {
  local build=$1 main=no
  [ "$(realpath -m -- "$build")" != "$(realpath -m -- "$root/build")" ] || main=yes
  if [ ! -f "$build/CMakeCache.txt" ]; then
    if [ $main = yes ]; then
      echo "set up and build it first: scripts/prepare.sh"
    else
      echo "$build is not a configured build; configure and build it, for an edition:
  cmake -S $root -B $build -DSETUP_EDITION_ONLY=ON -DSETUP_EXPECTED_GAME_TITLE=\"タイトル\" -DSETUP_UPDATE_FOLDER=/path/to/update
  cmake --build $build"
    fi
  elif [ $main = yes ]; then
    echo "build it: scripts/prepare.sh (or cmake --build $build)"
  else
    echo "build it: cmake --build $build"
  fi
}

# The build folder BUILD as an absolute path, or the end with exit code 2
# and the way to make it.
build_folder() {
  [ -d "$1" ] || { echo "$tool: no build in $1: $(build_advice "$1")" >&2; exit 2; }
  (cd -- "$1" && pwd)
}

# Sets build to the build folder BUILD (see build_folder) and names the
# parts of it that the scripts use, where the build puts them.
use_build() {
  build=$(build_folder "$1") || exit 2
  template=$build/wine/template
  setup_exe=$build/src/SETUP.EXE
  checker=$build/src/CHECKDISC.EXE
  arrival=$build/src/CHECKARRIVAL.EXE
  standin=$build/src/standin/dsetup.dll
  watcher=$build/tests/sample_watch.exe
  page_pacer=$build/tests/page_pacer.dll
  zr4tool=$build/host/zr4tool
  game_definition=$build/setup.dll
  sample_disc=$build/sample-disc
}

# What the part PATH of the build (see use_build) is, for a message.
part_name() {
  case $1 in
    "$template/system.reg") echo "the template prefix" ;;
    "$setup_exe") echo "the setup" ;;
    "$checker") echo "the disc check" ;;
    "$arrival") echo "the comparison of what arrived" ;;
    "$standin") echo "the DirectX stand-in" ;;
    "$watcher") echo "the watcher program" ;;
    "$page_pacer") echo "the watcher's page pacer" ;;
    "$zr4tool") echo "the archive tool" ;;
    "$game_definition") echo "the game definition" ;;
    "$sample_disc"/*) echo "the sample disc" ;;
    */tests/bench_*) echo "a benchmark program" ;;
    */tests/*) echo "a test program" ;;
    *) echo "a part of the build" ;;
  esac
}

# Ends with exit code 2 unless every PATH exists in the build BUILD.
require_built() {
  local build=$1 missing=()
  shift
  for needed in "$@"; do [ -e "$needed" ] || missing+=("$needed ($(part_name "$needed"))"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  printf '%s: missing from the build %s:\n' "$tool" "$build" >&2
  printf '  %s\n' "${missing[@]}" >&2
  printf '%s: %s\n' "$tool" "$(build_advice "$build")" >&2
  exit 2
}

# shellcheck source=scripts/lib/wine.sh
. "$root/scripts/lib/wine.sh"

# Whether the X display in DISPLAY answers.
display_reachable() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
  elif command -v xset >/dev/null 2>&1; then
    xset q >/dev/null 2>&1
  elif [[ $DISPLAY =~ ^:([0-9]+) ]]; then
    [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]
  else
    return 0  # a remote display that cannot be checked here: try it
  fi
}
