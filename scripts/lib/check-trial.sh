# Sourced by check-disc.sh: the check's trial. Every installation type is
# installed by the disc's own SETUP.EXE in a throwaway prefix, as the
# trial (try-disc.sh) installs one, with the DirectX box ticked and a
# stand-in for the DirectX setup library; then CHECKARRIVAL.EXE compares
# what arrived with the setup's copy plan. Expects the trial's parts
# (trial-prefix.sh, trial-watch.sh), the build's parts (use_build),
# $scratch, the array disc_folders (main and the further discs by number)
# and $trial_timeout.

# A box that the setup shows on a sound disc: a prompt for the next disc
# of the set, the stand-in's "DirectX Setup Succeeded". Any other is the
# setup telling the player that something is wrong.
expected_box() {
  [[ $1 == "box ["*"] ("*") DirectX Setup Succeeded : "* ]] || [[ $1 =~ ディスク\ [0-9]+\ を入れて下さい$ ]]
}

# What SETUP.INI on the disc MAIN gives as the size of type TYPE.
size_given() {
  local size
  size=$(LC_ALL=C sed -n "s/^InstallSize$2=//p" "$1"/[Ss][Ee][Tt][Uu][Pp].[Ii][Nn][Ii] | head -n1 | LC_ALL=C tr -d '\r')
  if [ -n "$size" ]; then
    echo "$size bytes, which the free-space check of the destination asks for"
  else
    echo "none: the free-space check asks for what the type's items measure"
  fi
}

# Tries every type of the disc in disc_folders[main]; adds the faults
# and warnings found to trial_faults and trial_warnings and prints one
# paragraph per type.
trial_faults=0
trial_warnings=0
try_every_type() {
  local main=${disc_folders[main]}
  local disc_setup types
  disc_setup=$(ls -- "$main" | grep -ix setup.exe | head -n1)
  local disc_options=() arrival_discs=()
  further_disc_options arrival_discs
  # The comparison reads the discs themselves; the drive holds, for a disc
  # that carries a dsetup.dll, a view of it with the stand-in in its place.
  local arrival_main=$main
  stand_in_views "$scratch" "$standin"
  further_disc_options disc_options
  main=${disc_folders[main]}
  # The corrected files as the disc's SETUP.EXE carries them.
  local update_options=()
  if "$zr4tool" extract "$arrival_main/$disc_setup" "$scratch/update" >"$scratch/update.log" 2>&1; then
    update_options=(--update "$(windows_path "$scratch/update")")
  fi

  # One prefix for the whole check, renewed for every type and removed at
  # its end: each is about as large as the build's template.
  trial_prefix=$build/wine/check-disc-$$
  local prefix=$trial_prefix
  wine_environment "$prefix" "$(template_locale "$template")"
  trap 'end_wine_programs "$trial_prefix"; stop_xvfb; rm -rf "$trial_prefix" "$scratch"' EXIT
  # An interrupted check still ends its programs and removes its prefix.
  trap 'exit 130' INT TERM
  start_desktop "$scratch"
  renew_trial_prefix "$prefix" "$template" "$main"
  types=$(wine "$arrival" --count-types --main "$(windows_path "$arrival_main")" | tr -d '\r')
  if ! [[ $types =~ ^[0-9]+$ ]] || [ "$types" -eq 0 ]; then
    echo "  no installation type to try"
    return
  fi
  local type began log result line box
  for ((type = 0; type < types; ++type)); do
    began=$SECONDS
    log=$scratch/type$type.log
    [ "$type" -eq 0 ] || renew_trial_prefix "$prefix" "$template" "$main"
    install_system_stand_in "$prefix" "$standin"
    trial_summary=()
    run_watcher "$scratch/watch$type.log" "$prefix" timeout -k 10 $((trial_timeout + 120)) \
      wine "$watcher" --setup "D:\\$disc_setup" --main-disc "$(windows_path "$main")" "${disc_options[@]}" \
      --type "$type" --directx --no-shots --timeout "$trial_timeout" >"$log"
    result=$watch_result
    echo "  type $type (InstallFiles$type), tried in $((SECONDS - began)) s:"
    # A run that did not end complete is one fault, with what the setup
    # said and how it ended; on a complete run every box of its own is one.
    if [ "$result" -ne 0 ]; then
      trial_faults=$((trial_faults + 1))
      for line in "${trial_summary[@]}"; do
        case $line in
          "result: "*)
            echo "  fault: type $type: ${line#result: }"
            # The free-space check asks for the type's size.
            [[ $line != *ディスク容量が足りません* ]] || echo "    InstallSize$type: $(size_given "$main" "$type")" ;;
          *" file(s) in the installation folder "*) ;;
          *) echo "    $line" ;;
        esac
      done
    fi
    while IFS= read -r box; do
      expected_box "$box" && continue
      if [ "$result" -ne 0 ]; then
        echo "    the setup showed the $box"
      else
        echo "  fault: type $type: the setup showed the $box"
        trial_faults=$((trial_faults + 1))
      fi
    done < <(grep '^box \[' "$log" || true)
    if [ "$result" -eq 0 ]; then
      set +e
      wine "$arrival" --type "$type" --main "$(windows_path "$arrival_main")" "${arrival_discs[@]}" "${update_options[@]}" \
        --directx-log "$stand_in_record_windows" --directx-root 'D:\directx' --started "$(windows_path "$log")" |
        tr -d '\r' >"$log.compared"
      local compared=${PIPESTATUS[0]}
      set -e
      cat "$log.compared"
      trial_warnings=$((trial_warnings + $(grep -c '^  warning: ' "$log.compared" || true)))
      if [ "$compared" -ne 0 ]; then
        local differences
        differences=$(grep -c '^  fault: ' "$log.compared" || true)
        trial_faults=$((trial_faults + (differences > 0 ? differences : 1)))
      fi
    fi
    end_wine_programs "$prefix"
  done
}
