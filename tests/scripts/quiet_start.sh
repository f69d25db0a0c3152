#!/usr/bin/env bash
# The game starting on a machine without sound card, display or session bus: the console gets
# only the game's own lines (info and above), each condition once; the detail is in the log file.
# usage: quiet_start.sh GAME
set -uo pipefail
game=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
failures=0

# Runs the game with a bare environment; "$@" is the launcher and the game's arguments.
check() {
  local name=$1
  shift
  local output
  output=$(env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    MESA_GLES_VERSION_OVERRIDE=3.0 ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    "$@" 2>&1 >/dev/null)
  local status=$?
  local stray duplicates
  stray=$(grep -vE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z (info|warn|error): ' <<<"$output" |
    grep -v '^$')
  duplicates=$(sed -E 's/^[^ ]+ //' <<<"$output" | sort | uniq -d)
  if [ $status -ne 0 ] || [ -n "$stray" ] || [ -n "$duplicates" ]; then
    echo "$name: exit $status; the console got:"
    echo "$output"
    [ -n "$stray" ] && echo "-- lines that are not the game's own: $stray"
    [ -n "$duplicates" ] && echo "-- said more than once: $duplicates"
    failures=1
  fi
}

check "headless" "$game" --headless --frames 3
check "window without a display" "$game" --frames 3
if command -v xvfb-run >/dev/null; then
  # A display number of its own, away from other runs on the same machine.
  check "window on X11 without a session bus" xvfb-run -a -n $((100 + RANDOM % 800)) "$game" \
    --frames 3
fi
if ! grep -q 'debug: ' "$home/state/tilebloom/tilebloom.log"; then
  echo "the log file holds no detail"
  failures=1
fi
[ $failures -eq 0 ] && echo "quiet start: the console holds only the game's own lines"
exit $failures
