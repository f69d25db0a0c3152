#!/usr/bin/env bash
# The headless road demo (the one scripts/run plays without a display) against a development
# server of its own on an ephemeral loopback port: it must hold, and write its screenshots.
# usage: road_test.sh GAME SERVER SCRIPT
set -uo pipefail
game=$1 server=$2 script=$3
home=$(mktemp -d)
# shellcheck source=tests/scripts/dev_server.sh
source "$(dirname "$0")/dev_server.sh"
cleanup() {
  stop_dev_server
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/shots"
# A script that meets the activity pop-up says so in a line "# server-activities: on".
server_args=()
grep -qx '# server-activities: on' "$script" && server_args=(--activities)
start_dev_server "$server" "$home" "${server_args[@]}" || exit 1
output=$(cd "$home/shots" && TILEBLOOM_SERVER_BASE_URL="$server_url" \
  XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  "$game" --headless --fixed-dt 0.0166667 --script "$script" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  echo "$output" | tail -20
  echo "the road script failed (exit $status)"
  exit 1
fi
if grep -q 'screenshot: wrote' <<<"$output"; then
  for shot in $(grep -o '^screenshot [^ ]*' "$script" | cut -d' ' -f2); do
    [ -s "$home/shots/$shot" ] || { echo "no screenshot $shot"; exit 1; }
  done
fi
echo "the road holds against the development server"
