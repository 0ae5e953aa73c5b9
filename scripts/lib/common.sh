# Sourced by the engineer's scripts: what several of them do with a build,
# with paths for Wine and with a display. Expects $root (the repository)
# and $tool (the command's name, for its messages).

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
  local build=$1
  if [ ! -f "$build/CMakeCache.txt" ]; then
    if [ "$build" = "$root/build" ]; then
      echo "set up and build it first: scripts/prepare.sh"
    else
      echo "$build is not a configured build; configure and build it, for an edition:
  cmake -S $root -B $build -DSETUP_EDITION_ONLY=ON -DSETUP_EXPECTED_GAME_TITLE=\"タイトル\" -DSETUP_UPDATE_FOLDER=/path/to/update
  cmake --build $build"
    fi
  elif [ "$build" = "$root/build" ]; then
    echo "build it: scripts/prepare.sh (or cmake --build $build)"
  else
    echo "build it: cmake --build $build"
  fi
}

# The build folder BUILD as an absolute path, or the end with exit code 2
# and the way to make it.
build_folder() {
  [ -d "$1" ] || { echo "$tool: $(build_advice "$1")" >&2; exit 2; }
  (cd -- "$1" && pwd)
}

# Ends with exit code 2 unless every PATH exists in the build BUILD.
require_built() {
  local build=$1 missing=()
  shift
  for needed in "$@"; do [ -e "$needed" ] || missing+=("$needed"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  printf '%s: missing from the build %s:\n' "$tool" "$build" >&2
  printf '  %s\n' "${missing[@]}" >&2
  printf '%s: %s\n' "$tool" "$(build_advice "$build")" >&2
  exit 2
}

# Wine for the prefix PREFIX: 32-bit, Japanese (code page 932), quiet.
wine_environment() {
  export WINEPREFIX=$1 WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  # No network: keep Wine from offering to download Mono. mshtml stays
  # loadable: Game Explorer reads the game's definition through its res:
  # protocol; the template prefix was made without Gecko.
  export WINEDLLOVERRIDES="mscoree="
}

# shellcheck source=scripts/lib/window-manager.sh
. "$root/scripts/lib/window-manager.sh"

# Starts an Xvfb display of its own (its number noted in FOLDER/display
# until it is up) with a window manager, as a player's desktop has, and
# exports DISPLAY; xvfb_pid is its process, for the caller's clean-up.
xvfb_pid=
start_xvfb() {
  local mark=$1/display
  rm -f "$mark"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$mark" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do [ -s "$mark" ] && break; sleep 0.05; done
  if [ ! -s "$mark" ]; then
    echo "$tool: Xvfb did not start" >&2
    exit 2
  fi
  export DISPLAY=:$(head -n1 "$mark")
  rm -f "$mark"
  start_window_manager "$1" || exit 2
}

stop_xvfb() {
  stop_window_manager
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" >/dev/null 2>&1 || true; fi
  xvfb_pid=
}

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
