# Sourced by try-disc.sh: the trial's own Wine prefix, renewed from the
# build's template on every run, so that each run finds a machine where the
# game was never installed (the user's own prefix is never touched).

# Replaces PREFIX with a copy of TEMPLATE whose only CD drive, D:, holds
# the folder DISC. Expects the Wine environment for PREFIX.
renew_trial_prefix() {
  local prefix=$1 template=$2 disc=$3
  # End whatever a previous run left running in this prefix before
  # replacing it.
  [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1 || true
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
