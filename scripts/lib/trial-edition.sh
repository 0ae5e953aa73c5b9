# Sourced by try-disc.sh: an edition for another title or update folder
# than the build's, configured and built in a build folder of its own below
# BUILD/editions-try, sharing the build's parts. Prints the build's progress.

# Builds the edition for TITLE and UPDATE from the build BUILD and sets
# trial_setup to its SETUP.EXE; ends with exit code 2 when it fails.
build_trial_edition() {
  local build=$1 title=$2 update=$3
  local edition
  edition=$build/editions-try/$(printf '%s\n%s' "$title" "$update" | md5sum | cut -c1-16)
  echo "Building an edition for the title \"$title\" with the update folder $update in $edition ..."
  mkdir -p "$edition"
  local began=$SECONDS
  if ! { cmake -S "$root" -B "$edition" -DSETUP_EDITION_ONLY=ON -DSETUP_EXPECTED_GAME_TITLE="$title" \
           -DSETUP_UPDATE_FOLDER="$update" -DSETUP_MAIN_BUILD="$build" &&
         cmake --build "$edition" --target setup -j"$(nproc)"; } 2>&1 | tee "$edition/build.log" |
       { grep --line-buffered -E '^\[ *[0-9]+%\]' || true; } | sed -u 's/^/  /'; then
    tail -n 30 "$edition/build.log" >&2
    echo "$tool: the edition could not be built (log: $edition/build.log)" >&2
    exit 2
  fi
  echo "  built in $((SECONDS - began)) s"
  trial_setup=$edition/src/SETUP.EXE
}
