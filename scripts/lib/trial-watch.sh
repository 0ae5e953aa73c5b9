# Sourced by try-disc.sh: the watcher's run, the discs it asks for, and
# what the trial shows at its end.

# Runs the watcher WATCHER with the options that follow (after BOUND, a
# command that bounds it, or nothing) in the background, puts the disc it
# asks for into PREFIX's drive (a line "swap-disc KEY", KEY a key of the
# array disc_folders) and passes every other line on. The summary lines
# ("summary: ...") are kept in trial_summary for the end. Sets
# watch_result to the watcher's exit code, as try-disc.sh's own.
trial_summary=()
run_watcher() {
  local log=$1 prefix=$2
  shift 2
  : >"$log"
  "$@" >"$log" &
  local watch_pid=$!
  local line
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      "swap-disc "*) insert_trial_disc "$prefix" "${disc_folders[${line#swap-disc }]}" ;;
      "summary: "*) trial_summary+=("${line#summary: }") ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < <(tail -n +1 -s 0.1 -f --pid="$watch_pid" "$log")
  set +e
  wait "$watch_pid"
  watch_result=$?
  set -e
  case $watch_result in
    0 | 1) ;;
    124 | 137) echo "$tool: the watcher did not end in time" >&2; watch_result=1 ;;
    *) echo "$tool: the watcher failed (exit $watch_result)" >&2; watch_result=1 ;;
  esac
}

# The screenshots of the folder RUN as PNG (BMP without ImageMagick),
# listed.
show_pictures() {
  local run=$1 shot
  if command -v convert >/dev/null 2>&1; then
    for shot in "$run"/*.bmp; do
      [ -e "$shot" ] || continue
      convert "$shot" "${shot%.bmp}.png" && rm -f "$shot"
    done
    echo "Screenshots (PNG):"
  else
    echo "Screenshots (BMP; install ImageMagick to get PNG):"
  fi
  for shot in "$run"/*.png "$run"/*.bmp; do
    if [ -e "$shot" ]; then printf '  %s\n' "$shot"; fi
  done
}

# The end of the report: the result, the counts, where the listing is.
show_summary() {
  local listing=$1
  printf '%s\n' "${trial_summary[@]}"
  if [ -s "$listing" ]; then echo "the full listing of what the run left behind: $listing"; fi
}
