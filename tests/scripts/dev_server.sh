# shellcheck shell=bash
# Sourced by the scripts that play the game against a development server of their own:
#   start_dev_server SERVER DIR [--admin]   starts SERVER on a free loopback port with a fresh
#                                           database in DIR; sets server_pid and server_url
#                                           (and server_admin_token with --admin)
#   stop_dev_server                         stops it (safe to call twice, or when none started)
#   dev_server_fault JSON                   sets a fault through the admin interface
server_pid=""
server_url=""
server_admin_token=""

start_dev_server() {
  local server=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  "$server" --port 0 --db "$dir/server.sqlite" "$@" >"$dir/server.out" 2>"$dir/server.log" &
  server_pid=$!
  local first="" _
  for _ in $(seq 100); do
    first=$(head -n 1 "$dir/server.out")
    [ -n "$first" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  local port=${first##*:}
  if ! [[ $port =~ ^[0-9]+$ ]]; then
    echo "the server did not say its port: $first" >&2
    cat "$dir/server.log" >&2
    return 1
  fi
  server_url="http://127.0.0.1:$port"
  if [ "${1:-}" = --admin ]; then
    local _try
    for _try in $(seq 50); do
      [ -s "$dir/server.sqlite.admin-token" ] && break
      sleep 0.1
    done
    server_admin_token=$(cat "$dir/server.sqlite.admin-token")
  fi
}

stop_dev_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    server_pid=""
  fi
  return 0
}

dev_server_fault() {
  curl -sf -H "Authorization: Bearer $server_admin_token" -d "$1" "$server_url/admin/fault" \
    >/dev/null
}
