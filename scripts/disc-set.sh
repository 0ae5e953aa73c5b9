# Sourced by check-disc.sh and try-disc.sh: what both do with a build and
# a set of discs. Expects $root (the repository) and $tool (the command's
# name, for its messages).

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

# The folder that holds what the disc DISC holds: DISC itself when it is a
# folder; for an image file, the tree that Windows reads from it (the
# Joliet names, else the plain ISO 9660 ones, never the Rock Ridge names
# that only unix systems read) extracted into SCRATCH/NAME.
disc_folder() {
  local disc=$1 scratch=$2 name=$3
  if [ -d "$disc" ]; then
    (cd -- "$disc" && pwd)
    return
  fi
  if [ ! -f "$disc" ]; then
    echo "$tool: $disc is neither a folder nor a disc image" >&2
    exit 2
  fi
  if ! command -v xorriso >/dev/null 2>&1; then
    echo "$tool: reading the image $disc needs xorriso (scripts/prepare.sh installs it)" >&2
    exit 2
  fi
  local out=$scratch/$name
  rm -rf "$out" && mkdir -p "$out"
  if ! xorriso -local_charset UTF-8 -read_fs norock -osirrox on -indev "$disc" -extract / "$out" \
      >"$out.log" 2>&1; then
    tail -n 5 "$out.log" >&2
    echo "$tool: $disc is not an image that xorriso can read (log: $out.log)" >&2
    exit 2
  fi
  # A pressed disc is read-only; its copy here must still be removable.
  chmod -R u+w "$out"
  echo "$tool: the image $disc holds what is now in $out" >&2
  echo "$out"
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
