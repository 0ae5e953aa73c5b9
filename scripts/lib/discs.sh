# Sourced by the scripts that take a set of discs (check-disc.sh,
# try-disc.sh, make-disc-images.sh): a disc given as a folder or an image.
# Expects $tool (the command's name, for its messages).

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

