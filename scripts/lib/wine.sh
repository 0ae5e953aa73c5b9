# Sourced by every script that starts a Windows program (through
# scripts/lib/common.sh, or directly by the test runner wine-run.sh and
# make-template-prefix.sh): the environment Wine runs in, the display it
# draws on and the end of what it started. Expects $tool (the command's
# name, for its messages).

# The locale a prefix's programs run in when its template names none: the
# game's players are Japanese (code page 932).
wine_default_locale=ja_JP.UTF-8

# The locale the template prefix TEMPLATE was made for (its file
# test-locale, written by make-template-prefix.sh).
template_locale() {
  if [ -f "$1/test-locale" ]; then cat "$1/test-locale"; else echo "$wine_default_locale"; fi
}

# Wine for the prefix PREFIX, in the locale LOCALE (default: Japanese),
# quiet unless the caller's WINEDEBUG asks for more.
wine_environment() {
  local locale=${2:-$wine_default_locale}
  export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all} LANG=$locale LC_ALL=$locale
  # No network: keep Wine from offering to download Mono. mshtml stays
  # loadable: Game Explorer reads the game's definition through its res:
  # protocol; only the prefix's making (wineboot) would ask for Gecko.
  export WINEDLLOVERRIDES="mscoree="
}

# Ends every program still running in the prefix PREFIX, and its wineserver.
end_wine_programs() {
  WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true
}

# shellcheck source=scripts/lib/window-manager.sh
. "$(cd -- "$(dirname "${BASH_SOURCE[0]}")" && pwd)/window-manager.sh"

# Starts an Xvfb display of its own (its number noted in FOLDER/display
# until it is up) and exports DISPLAY; xvfb_pid is its process, for the
# caller's clean-up. Ends with exit code 2 when it does not come up.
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
}

# An Xvfb display as above with a window manager, as a player's desktop
# has one.
start_desktop() {
  start_xvfb "$1"
  start_window_manager "$1" || exit 2
}

stop_xvfb() {
  stop_window_manager
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" >/dev/null 2>&1 || true; fi
  xvfb_pid=
}
