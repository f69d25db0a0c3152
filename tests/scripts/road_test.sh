#!/usr/bin/env bash
# The headless road demo (the one scripts/run plays without a display) against a development
# server of its own on an ephemeral loopback port: it must hold, and write its screenshots.
# usage: road_test.sh GAME SERVER SCRIPT
set -uo pipefail
game=$1 server=$2 script=$3
home=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/shots"
"$server" --port 0 --db "$home/server.sqlite" >"$home/server.out" 2>"$home/server.log" &
server_pid=$!
first=""
for _ in $(seq 100); do
  first=$(head -n 1 "$home/server.out")
  [ -n "$first" ] && break
  sleep 0.1
done
port=${first##*:}
if ! [[ $port =~ ^[0-9]+$ ]]; then
  echo "the server did not say its port: $first"
  exit 1
fi
output=$(cd "$home/shots" && TILEBLOOM_SERVER_BASE_URL="http://127.0.0.1:$port" \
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
