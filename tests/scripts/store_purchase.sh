#!/usr/bin/env bash
# A purchase through the store's purchase sheet against a development server on loopback: the
# game (store_check) starts a session and the purchase service, the sheet shows the product and
# its price, Buy has the server credit it, and the sheet's picture is written.
# usage: store_purchase.sh GAME SERVER SCRIPT
set -uo pipefail
game=$1 server=$2 script=$3
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/address"
"$server" --port 0 --db "$work/server.sqlite" >"$work/address" 2>"$work/server.log" &
server_pid=$!
read -r first <"$work/address"
port=${first##*:}
if ! [[ "$port" =~ ^[0-9]+$ ]]; then
  echo "the server did not start: $first"
  exit 1
fi
cd "$work" || exit 1
output=$(XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
  TILEBLOOM_SERVER_BASE_URL="http://127.0.0.1:$port" \
  TILEBLOOM_STORE_CHECK=com.quillbox.tilebloom_4.99 \
  "$game" --headless --script "$script" 2>&1)
status=$?
if [ $status -ne 0 ] || [ ! -s purchase_sheet.png ] ||
  ! grep -q "/appGameGoods/pay uid=[0-9]* code=1 " "$work/server.log"; then
  echo "$output" | tail -20
  cat "$work/server.log"
  echo "expected exit 0, the sheet's picture and one credited purchase (exit $status)"
  exit 1
fi
exit 0
