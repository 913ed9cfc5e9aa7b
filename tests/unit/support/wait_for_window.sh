# Sourced by the real-window test scripts (POSIX sh, under xvfb-run).
# wait_for_window NAME PID LOG: prints the id of the first window whose title matches NAME
# once it is there. Fails, showing the player's output in LOG, when the player ends first or
# a minute passes: a window that never comes must end the test, not hang it.
wait_for_window() {
  attempts=0
  while [ "$attempts" -lt 300 ]; do
    found=$(xdotool search --limit 1 --name "$1" 2>/dev/null || true)
    if [ -n "$found" ]; then echo "$found"; return 0; fi
    kill -0 "$2" 2>/dev/null || break
    sleep 0.2
    attempts=$((attempts + 1))
  done
  echo "no window titled $1 appeared; the player said:" >&2
  cat "$3" >&2 2>/dev/null || true
  return 1
}
