# Sourced by try-disc.sh and check-disc.sh: the trial's own Wine prefix, renewed from the
# build's template on every run, so that each run finds a machine where the
# game was never installed (the user's own prefix is never touched).

# Replaces PREFIX with a copy of TEMPLATE whose only CD drive, D:, holds
# the folder DISC.
renew_trial_prefix() {
  local prefix=$1 template=$2 disc=$3
  # End whatever a previous run left running in this prefix before
  # replacing it.
  [ ! -d "$prefix" ] || end_wine_programs "$prefix"
  rm -rf "$prefix"
  cp -a "$template" "$prefix"
  # The template's CD drives point at test folders; here D: holds the disc
  # set and there are no others.
  ln -sfn "$disc" "$prefix/dosdevices/d:"
  rm -f "$prefix/dosdevices/e:" "$prefix/dosdevices/f:"
}

# Puts the folder DISC into drive D: of PREFIX.
insert_trial_disc() { ln -sfn "$2" "$1/dosdevices/d:"; }

# The drive's view of the disc DISC in VIEW: the disc's own entries linked
# (Wine follows the links), with the DirectX stand-in STANDIN in place of
# the disc's dsetup.dll, which the setup would load before the one in the
# system folder: it looks beside its own program first.
stand_in_view() {
  local disc=$1 view=$2 standin=$3 entry name
  mkdir -p "$view"
  for entry in "$disc"/* "$disc"/.[!.]*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    [ "${name,,}" = dsetup.dll ] || ln -s "$entry" "$view/$name"
  done
  cp "$standin" "$view/dsetup.dll"
}

# Gives every disc of the array disc_folders that carries a dsetup.dll the
# drive's view FOLDER/drive-N of it, with the stand-in STANDIN in its place.
stand_in_views() {
  local folder=$1 standin=$2 number
  for number in "${!disc_folders[@]}"; do
    if ls -- "${disc_folders[$number]}" | grep -qix dsetup.dll; then
      stand_in_view "${disc_folders[$number]}" "$folder/drive-$number" "$standin"
      disc_folders[$number]=$folder/drive-$number
    fi
  done
}

# The stand-in where the setup looks for the library by its bare name,
# after its own folder (the disc, which must not carry one): the system
# folder of the prefix. It records its call beside itself, in this file of
# the prefix, which the setup sees as the Windows path that follows.
stand_in_record=drive_c/windows/system32/dsetup.dll.log
stand_in_record_windows='C:\windows\system32\dsetup.dll.log'

# Puts the stand-in STANDIN into the system folder of PREFIX.
install_system_stand_in() { cp "$2" "$1/${stand_in_record%.log}"; }

# Fills the array named NAME with an option --disc N=FOLDER for every
# further disc of disc_folders (all but the main one), as the watcher and
# the comparison take them.
further_disc_options() {
  local -n options=$1
  local number
  options=()
  for number in "${!disc_folders[@]}"; do
    [ "$number" = main ] || options+=(--disc "$number=$(windows_path "${disc_folders[$number]}")")
  done
}
