# Sourced by try-disc.sh: which SETUP.EXE the trial runs. The disc's own,
# as a player starts it; the build's with --build-setup; or an edition for
# another title or update folder than the build's, configured and built in
# a build folder of its own below BUILD/editions-try, sharing the build's
# parts (the build's progress is shown).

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

# Sets setup_shown (for the messages) and setup_path (for the watcher) for
# the build BUILD, whose SETUP.EXE is setup_exe, and the main disc's folder
# DISC, given as DISC_ARGUMENT; reads title, update and build_setup, and
# fills in title and update from the build where they are empty.
choose_trial_setup() {
  local build=$1 disc=$2 disc_argument=$3
  local build_title build_update disc_title disc_setup
  build_title=$(cached_value "$build" SETUP_EXPECTED_GAME_TITLE)
  build_update=$(cached_value "$build" SETUP_UPDATE_FOLDER)
  [ -n "$title" ] || title=$build_title
  [ -n "$update" ] || update=$build_update
  # The disc's title, for a hint when it is not the one the setup looks for
  # (the file is code page 932).
  disc_title=$(cat "$disc"/[Ss][Ee][Tt][Uu][Pp].[Ii][Nn][Ii] | LC_ALL=C sed -n 's/^GameTitle=//p' | head -n1 |
    LC_ALL=C tr -d '\r' | iconv -f CP932 -t UTF-8 2>/dev/null || true)
  # The setup the player starts is the disc's own; an edition asked for by
  # its title or update folder is built and run instead.
  disc_setup=$(ls -- "$disc" | grep -ix setup.exe | head -n1 || true)
  if [ "$title" != "$build_title" ] || [ "$update" != "$build_update" ]; then
    build_trial_edition "$build" "$title" "$update"
    setup_shown=$trial_setup
    setup_path=$(windows_path "$trial_setup")
  elif [ $build_setup = yes ]; then
    setup_shown=$setup_exe
    setup_path=$(windows_path "$setup_exe")
  elif [ -z "$disc_setup" ]; then
    echo "$tool: $disc_argument has no SETUP.EXE in its root: copy the edition's build onto it" >&2
    echo "          (cp $setup_exe $disc/), or try the build's own with --build-setup" >&2
    exit 2
  else
    if ! cmp -s "$disc/$disc_setup" "$setup_exe"; then
      echo "$tool: the disc's SETUP.EXE is not this build's $setup_exe;" >&2
      echo "          scripts/check-disc.sh says what differs. Trying the disc's." >&2
    fi
    setup_shown="$disc_argument: $disc_setup"
    # Started from the drive, as a player starts it.
    setup_path="D:\\$disc_setup"
  fi
  if [ -n "$disc_title" ] && [ "$disc_title" != "$title" ]; then
    echo "$tool: the disc names the title \"$disc_title\", the setup looks for \"$title\";" >&2
    echo "          it will not find its disc. Give the disc's title as TITLE to try an edition for it." >&2
  fi
}
