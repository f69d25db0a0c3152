#!/usr/bin/env bash
# A purchase through the store's purchase sheet against a development server on loopback: the
# game (store_check) starts a session and the purchase service, the sheet shows the product and
# its price, Buy has the server credit it, and the sheet's picture is written.
# usage: store_purchase.sh GAME SERVER SCRIPT
set -uo pipefail
game=$1 server=$2 script=$3
work=$(mktemp -d)
# shellcheck source=tests/scripts/dev_server.sh
source "$(dirname "$0")/dev_server.sh"
cleanup() {
  stop_dev_server
  rm -rf "$work"
}
trap cleanup EXIT
start_dev_server "$server" "$work" || exit 1
cd "$work" || exit 1
output=$(XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
  TILEBLOOM_SERVER_BASE_URL="$server_url" \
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
