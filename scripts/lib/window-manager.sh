# Sourced by scripts/lib/wine.sh: the window
# manager of an Xvfb display, as a player's desktop has one. Wine hands its
# windows to it (the prefix's X11 driver setting Managed must then not be N).

window_manager_config=$(cd -- "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox-rc.xml

# Starts openbox on DISPLAY with the project's own configuration, never the
# user's (its configuration folders are inside FOLDER), and waits until it
# manages the display; window_manager_pid is its process, for the caller's
# clean-up. Returns 1 when it did not come up.
window_manager_pid=
start_window_manager() {
  local folder=$1/window-manager
  mkdir -p "$folder/config"
  rm -f "$folder/ready"
  # --startup runs once openbox manages the display.
  XDG_CONFIG_HOME=$folder/config XDG_CONFIG_DIRS=$folder/config \
    openbox --sm-disable --config-file "$window_manager_config" --startup "touch '$folder/ready'" \
    >"$folder/log" 2>&1 &
  window_manager_pid=$!
  for _ in $(seq 1200); do
    [ -e "$folder/ready" ] && return 0
    kill -0 "$window_manager_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start on $DISPLAY: $(tail -n 3 "$folder/log" 2>/dev/null)" >&2
  return 1
}

stop_window_manager() {
  if [ -n "$window_manager_pid" ]; then kill "$window_manager_pid" >/dev/null 2>&1 || true; fi
  window_manager_pid=
}

# The prefix PREFIX hands its windows to the window manager: the template
# keeps them from one (Managed=N, for the tests that run on a bare display),
# so that value goes from the prefix's own copy of the user hive, before
# Wine reads it.
let_window_manager_manage() {
  sed -i '/^"Managed"="N"\r\?$/d' "$1/user.reg"
}
