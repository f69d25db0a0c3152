#!/usr/bin/env bash
# End-to-end speed of the development game server, side by side with a bare cpp-httplib handler:
# "/userCenter/userInfo" (token check and a SQLite read) and "/props/buyProp" (a grant: a write
# transaction per request, each with its own "uuid"), both with wrk over CONNECTIONS (8) kept-alive
# connections; each run prints its latency at the median and at the 99th percentile, and the
# buyProp run the largest size its write-ahead log reached (sampled every 0.2 s).
# usage: bench/server_bench.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/server-rel}
seconds=${2:-10}
connections=${3:-8}
threads=2
key=TbDev2026Key0001

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTB_SANITIZE=OFF -DTB_BENCH=ON \
  -DTB_TESTS=OFF >/dev/null
cmake --build "$build" -j 6 --target tilebloom-server tb_server_bare tb_server_forms >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

port_of() {  # waits for the "listening on http://host:port" line of a started program
  local file=$1
  for _ in $(seq 100); do
    if grep -q 'listening on' "$file" 2>/dev/null; then
      sed -n 's/.*:\([0-9]*\)$/\1/p' "$file" | head -1
      return
    fi
    sleep 0.1
  done
  echo "program did not start: $(cat "$file")" >&2
  exit 1
}

"$build/app/tilebloom-server" --port 0 --db "$work/bench.sqlite" --admin >"$work/server.out" 2>/dev/null &
pids+=($!)
port=$(port_of "$work/server.out")
base=http://127.0.0.1:$port

start_form=$("$build/bench/tb_server_forms" "$key" 1 '{"languageCode":0}')
reply=$(curl -s -H 'appVersion: 0.1.0' -H 'Token: ' --data "device=bench-device&deviceSecret=bench-device-secret-0123456789&$start_form" "$base/comm/appstart")
uid=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["userInfo"]["uid"])' <<<"$reply")
token=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["userInfo"]["token"])' <<<"$reply")
admin_token=$(cat "$work/bench.sqlite.admin-token")
curl -s -o /dev/null -H "Authorization: Bearer $admin_token" -H 'Content-Type: application/json' \
  --data "{\"uid\":$uid,\"coin\":2000000000}" "$base/admin/player"

"$build/bench/tb_server_forms" "$key" 1 "{\"uid\":$uid,\"languageCode\":0}" >"$work/userinfo.forms"
"$build/bench/tb_server_forms" "$key" $((seconds * 60000)) \
  "{\"uid\":$uid,\"goodsId\":1,\"goodsNum\":3,\"uuid\":\"bench-{n}\"}" >"$work/buyprop.forms"

run() {  # PATH FORMS URL -> requests per second
  TB_PATH=$1 TB_FORMS=$2 TB_TOKEN=$token TB_THREADS=$threads \
    wrk -t$threads -c$connections -d${seconds}s --latency -s bench/server_wrk.lua "$3" >"$work/wrk.out"
  grep -E 'Requests/sec|Latency  |Socket errors|Non-2xx| 50%| 99%' "$work/wrk.out" | sed 's/^/    /' >&2
  awk '/Requests\/sec/ {print int($2)}' "$work/wrk.out"
}

coins_before=$(curl -s -H "Token: $token" --data "$(cat "$work/userinfo.forms")" "$base/userCenter/userInfo" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["userInfo"]["coin"])')
echo "userInfo (token check + SQLite read):" >&2
userinfo=$(run /userCenter/userInfo "$work/userinfo.forms" "$base")
echo "buyProp (a granting write per request):" >&2
(  # the log's size while the grants are written
  largest=0
  while [ ! -e "$work/buyprop.done" ]; do
    size=$(stat -c %s "$work/bench.sqlite-wal" 2>/dev/null || echo 0)
    [ "$size" -gt "$largest" ] && largest=$size
    sleep 0.2
  done
  echo "$largest" >"$work/wal.largest"
) &
buyprop=$(run /props/buyProp "$work/buyprop.forms" "$base")
touch "$work/buyprop.done"
wait $!
wal_largest=$(cat "$work/wal.largest")
buyprop_p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
coins_after=$(curl -s -H "Token: $token" --data "$(cat "$work/userinfo.forms")" "$base/userCenter/userInfo" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["userInfo"]["coin"])')

"$build/bench/tb_server_bare" 0 64 >"$work/bare.out" 2>&1 &
pids+=($!)
bare_port=$(port_of "$work/bare.out")
echo "bare cpp-httplib handler (fixed 1 KB body):" >&2
bare=$(run /bare "$work/userinfo.forms" "http://127.0.0.1:$bare_port")

echo
echo "requests/s at $connections connections  bare: $bare  userInfo: $userinfo  buyProp: $buyprop"
python3 - "$bare" "$userinfo" "$buyprop" "$coins_before" "$coins_after" "$wal_largest" \
  "$buyprop_p99" <<'PY'
import sys
bare, info, buy, before, after, wal = map(int, sys.argv[1:7])
p99 = sys.argv[7]
print(f"userInfo / bare = {info / bare:.2f} (target at least 0.80)")
print(f"buyProp  / bare = {buy / bare:.2f} (target at least 0.50), p99 {p99} (target under 5ms)")
print(f"packs credited during the buyProp run: {(before - after) // 100}")
print(f"largest write-ahead log during the buyProp run: {wal / 1048576:.1f} MB (limit 64 MB)")
PY
