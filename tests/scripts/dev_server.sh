# shellcheck shell=bash
# Sourced by the scripts that play the game against a development server of their own:
#   start_dev_server SERVER DIR [--admin] [--config FILE] [--activities]
#                                           starts SERVER on a free loopback port with a fresh
#                                           database in DIR; sets server_pid and server_url
#                                           (and server_admin_token with --admin). Its settings
#                                           are FILE's (the default ones without it), with no
#                                           activities unless --activities: their pop-up shows
#                                           on the first map only when its pictures beat the map
#                                           there (with --activities they are drawn before the
#                                           game starts, so they do), and a script that taps the
#                                           map without it must not depend on that race
#   stop_dev_server                         stops it (safe to call twice, or when none started)
#   dev_server_fault JSON                   sets a fault through the admin interface
server_pid=""
server_url=""
server_admin_token=""
dev_server_default_config="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/server/config/default.json"

start_dev_server() {
  local server=$1 dir=$2
  shift 2
  local admin=false activities=false config="$dev_server_default_config" args=()
  while [ $# -gt 0 ]; do
    case $1 in
      --admin)
        admin=true
        args+=(--admin)
        ;;
      --activities) activities=true ;;
      --config) config=${2:?--config needs a file}; shift ;;
      *) args+=("$1") ;;
    esac
    shift
  done
  mkdir -p "$dir"
  if $activities; then
    args+=(--config "$config")
  else
    jq '.activities = []' "$config" >"$dir/settings-no-activities.json" || return 1
    args+=(--config "$dir/settings-no-activities.json")
  fi
  "$server" --port 0 --db "$dir/server.sqlite" "${args[@]}" >"$dir/server.out" 2>"$dir/server.log" &
  server_pid=$!
  local first="" _
  # A bound on failure only (the loop ends when the port is said): generous for a busy machine.
  for _ in $(seq 300); do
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
  if $activities; then
    # The pop-up shows on the first map only when its pictures beat the map there. The server
    # draws a picture on its first request, which on a busy machine takes longer than the
    # game's way to the map; drawn once here, each is then served from memory at once.
    local url
    for url in $(jq -r '.activities[].imageUrl' "$config"); do
      [[ $url == /* ]] && url="$server_url$url"
      curl -sf --max-time 60 -o /dev/null "$url" || { echo "the server did not give the picture $url" >&2; return 1; }
    done
  fi
  if $admin; then
    local _try
    for _try in $(seq 300); do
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
