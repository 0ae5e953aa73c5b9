#!/bin/bash
# Makes the image of each disc of a set, for pressing: ISO 9660 with Joliet
# names (the names Windows reads; unix systems read the Rock Ridge ones
# beside them), each with its volume label. The names are taken as UTF-8,
# as the setup under Wine sees the folders, and Joliet keeps them as
# UTF-16, so that Windows hands them to the setup in code page 932 byte for
# byte as before. Each image is read back afterwards as Windows reads it
# and compared with its folder: a name the image cannot keep (too long for
# Joliet, or holding a character it refuses) is reported, before pressing.
#
# Usage: scripts/make-disc-images.sh [--label LABEL] [--out FOLDER] DISC [N=FOLDER...]
#   DISC       the folder of the disc that carries SETUP.INI: LABEL.iso
#   N=FOLDER   the folder of disc N of the set: LABEL_N.iso
#   --label    the volume label of DISC; disc N gets LABEL_N (A-Z, 0-9
#              and _, at most 14 characters; default GAME)
#   --out      where the images go (default: the current folder)
# Exit code 0 when every image holds its folder exactly, 1 when one does
# not (the image is kept for a look), 2 for a wrong command line.
# shellcheck source=scripts/lib/prologue.sh
. "$(dirname "$0")/lib/prologue.sh"
# shellcheck source=scripts/lib/discs.sh
. "$root/scripts/lib/discs.sh"

usage() { echo "usage: $0 [--label LABEL] [--out FOLDER] DISC [N=FOLDER...]" >&2; exit 2; }
label=GAME
out=.
while [ $# -gt 0 ]; do
  case $1 in
    --label) [ $# -ge 2 ] || usage; label=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
# ISO 9660 allows these characters in a label; Joliet keeps 16 of them,
# which LABEL_N fills at 14.
[[ $label =~ ^[A-Z0-9_]{1,14}$ ]] || { echo "$tool: the label must be 1 to 14 of A-Z, 0-9 and _" >&2; exit 2; }
[ $# -ge 1 ] || usage
command -v xorriso >/dev/null 2>&1 || { echo "$tool: needs xorriso (scripts/prepare.sh installs it)" >&2; exit 2; }
declare -A folders=() labels=()
[ -d "$1" ] || { echo "$tool: $1 is not a folder" >&2; exit 2; }
ls -- "$1" | grep -ix setup.ini >/dev/null || { echo "$tool: $1 has no SETUP.INI in its root" >&2; exit 2; }
folders[main]=$(cd -- "$1" && pwd)
labels[main]=$label
shift
for extra in "$@"; do
  [[ $extra =~ ^([0-9])=(.+)$ ]] || usage
  [ -d "${BASH_REMATCH[2]}" ] || { echo "$tool: ${BASH_REMATCH[2]} is not a folder" >&2; exit 2; }
  folders[${BASH_REMATCH[1]}]=$(cd -- "${BASH_REMATCH[2]}" && pwd)
  labels[${BASH_REMATCH[1]}]=${label}_${BASH_REMATCH[1]}
done
mkdir -p "$out"
out=$(cd -- "$out" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Files, with their sizes, and folders, one a line, relative to the root.
tree_of() { (cd -- "$1" && find . -mindepth 1 \( -type d -printf 'folder %P\n' \) -o -printf 'file %s %P\n' | LC_ALL=C sort); }

faults=0
for key in main $(printf '%s\n' "${!folders[@]}" | grep -v '^main$' | sort); do
  folder=${folders[$key]}
  image=$out/${labels[$key]}.iso
  what=$([ "$key" = main ] && echo "the main disc" || echo "disc $key")
  echo "$what: $folder -> $image (label ${labels[$key]})"
  # Names Windows cannot hold, and names Windows takes for one.
  bad=$(cd -- "$folder" && find . -mindepth 1 -name '*[\\:*?"<>|]*' -printf '  %P\n')
  if [ -n "$bad" ]; then
    echo "  fault: names holding a character no Windows file name may hold (\\ : * ? \" < > |):"
    printf '%s\n' "$bad"
    faults=$((faults + 1))
  fi
  twins=$(cd -- "$folder" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C tr a-z A-Z | LC_ALL=C sort | uniq -d)
  if [ -n "$twins" ]; then
    echo "  fault: names that differ only in case, which Windows reads as one:"
    printf '  %s\n' "$twins"
    faults=$((faults + 1))
  fi
  rm -f "$image"
  if ! xorriso -local_charset UTF-8 -outdev "$image" -volid "${labels[$key]}" -joliet on -rockridge on \
      -compliance iso_9660_level=3 -map "$folder" / -commit >"$scratch/make.log" 2>&1; then
    tail -n 10 "$scratch/make.log" >&2
    echo "$tool: xorriso could not make $image" >&2
    exit 1
  fi
  # What Windows will read from it, against what the folder holds.
  if ! read_back=$(disc_folder "$image" "$scratch" "$key" 2>"$scratch/read.log"); then
    cat "$scratch/read.log" >&2
    echo "$tool: $image cannot be read back" >&2
    exit 1
  fi
  if ! diff <(tree_of "$folder") <(tree_of "$read_back") >"$scratch/diff"; then
    echo "  fault: the image does not keep these names as they are (< the folder, > what Windows reads):"
    grep '^[<>]' "$scratch/diff" | sed 's/^/    /'
    faults=$((faults + 1))
  else
    echo "  $(grep -c '^file' <(tree_of "$folder")) file(s) read back from the image as they are in the folder"
  fi
  rm -rf "$read_back"
done
if [ $faults -gt 0 ]; then
  echo "$faults fault(s): rename what is listed and make the images again"
  exit 1
fi
echo "the images hold their folders exactly"
