#!/usr/bin/env bash
# The account screens walked from the map (account.script) against a development server of its
# own that gives each new player 2000 gold bars. A friend's game starts first on another device
# (another locale makes another device description), so that the walk has a code to enter.
# The game's clock follows the wall clock: the server's replies come from another process, and a
# fixed frame time on a busy machine would run a time-out's frames before they come.
# usage: account_walk.sh GAME SERVER SCRIPT FRIEND_SCRIPT
set -uo pipefail
game=$1 server=$2 script=$3 friend_script=$4
home=$(mktemp -d)
# shellcheck source=tests/scripts/dev_server.sh
source "$(dirname "$0")/dev_server.sh"
cleanup() {
  stop_dev_server
  rm -rf "$home"
}
trap cleanup EXIT
jq '.newPlayer.balance = 2000' "$dev_server_default_config" >"$home/server.json" ||
  { echo "the new player's gold bars were not set"; exit 1; }
start_dev_server "$server" "$home/server" --config "$home/server.json" || exit 1

# Runs the game in DIR with LANG=$2 through SCRIPT.
play() {
  local dir=$1 locale=$2 file=$3
  mkdir -p "$dir/shots"
  (cd "$dir/shots" && LANG="$locale" TILEBLOOM_SERVER_BASE_URL="$server_url" \
    XDG_DATA_HOME="$dir/data" XDG_STATE_HOME="$dir/state" XDG_CACHE_HOME="$dir/cache" \
    "$game" --headless --script "$file" >"$dir/game.out" 2>&1)
}

if ! play "$home/friend" en_US.UTF-8 "$friend_script"; then
  tail -20 "$home/friend/game.out"
  echo "the friend's game did not reach the map"
  exit 1
fi
# The friend's code as its game was told it (the game's log keeps the server's replies).
code=$(grep -o '"inviteCode":"[A-Z0-9]*"' "$home/friend/state/tilebloom/tilebloom.log" | head -n 1 |
  cut -d'"' -f4)
[ -n "$code" ] || { echo "the friend's game was given no invitation code"; exit 1; }
sed "s/@FRIEND_CODE@/$code/g" "$script" >"$home/walk.script"
if ! play "$home/walk" zh_CN.UTF-8 "$home/walk.script"; then
  tail -20 "$home/walk/game.out"
  echo "the account walk failed"
  exit 1
fi
for shot in $(grep -o '^screenshot [^ ]*' "$script" | cut -d' ' -f2); do
  [ -s "$home/walk/shots/$shot" ] || { echo "no screenshot $shot"; exit 1; }
done
echo "the account screens hold against the development server"
