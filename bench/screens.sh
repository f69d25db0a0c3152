#!/usr/bin/env bash
# What the game's frames cost on each screen, under Xvfb with Mesa's software renderer, side by
# side with a peer: Debian's GTK match-3 game gweled, installed here for this benchmark alone.
# Each round measures the peer and every figure of the game one after the other, so that a busy
# machine weighs on both alike; ratios are taken within a round, and the table gives medians
# of RUNS rounds.
#   idle cores     CPU of the windowed game over SECONDS seconds, nothing touched, on the start
#                  screen, the map, the shop, the lucky wheel and a board waiting for a move
#                  (bench/screens/NAME.script leads there); the peer idle on its board
#   fragments      pixels one full frame of the screen shades, in windows (1 = the window's own)
#   RSS            resident memory of the windowed game at the end of its idle time, MB
#   cascade frame  ms a frame takes while six swaps cascade (--fixed-dt, frames back to back), at
#                  540x960 and 1080x1920, beside four blended full-window quads drawn by the same
#                  renderer in the same round (bench/idle_screen.cpp's "quads")
#   start -> map   seconds from starting the game to the map shown (Play tapped as soon as it
#                  shows, the art cached); the peer: to its window mapped
# usage: bench/screens.sh [BUILD_DIR] [RUNS] [SECONDS]
#   (BUILD_DIR needs app/tilebloom, app/tilebloom-server and bench/tb_bench_idle: a Release
#   build with TB_BENCH on; default build/release, 3 rounds, 10 seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/release}
[[ $build == /* ]] || build=$root/$build
runs=${2:-3}
seconds=${3:-10}
game=$build/app/tilebloom
server=$build/app/tilebloom-server
yardstick=$build/bench/tb_bench_idle
for program in "$game" "$server" "$yardstick"; do
  [ -x "$program" ] || { echo "bench/screens.sh: no program $program" >&2; exit 2; }
done
peer=/usr/games/gweled
if [ ! -x "$peer" ]; then
  echo "Installing the peer (gweled)..."
  apt_get=(apt-get)
  [ "$(id -u)" = 0 ] || apt_get=(sudo apt-get)
  "${apt_get[@]}" install -y --no-install-recommends gweled >/dev/null ||
    { "${apt_get[@]}" update >/dev/null && "${apt_get[@]}" install -y --no-install-recommends gweled >/dev/null; }
fi
# shellcheck source=tests/scripts/dev_server.sh
source "$root/tests/scripts/dev_server.sh"

export MESA_GLES_VERSION_OVERRIDE=${MESA_GLES_VERSION_OVERRIDE:-3.0} SDL_AUDIODRIVER=dummy
export LANG=${LANG:-C.UTF-8} LIBGL_ALWAYS_SOFTWARE=1
work=$(mktemp -d)
runner=""
cleanup() {
  [ -n "$runner" ] && kill "$runner" 2>/dev/null
  [ -s "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null
  stop_dev_server
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CACHE_HOME=$work/cache  # shared by every run: the art is made once
hz=$(getconf CLK_TCK)
screens=(start map shop wheel board)

median() { sort -g | awk '{a[NR]=$1} END {if (NR) print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }  # user + system, all threads
rss_mb() { awk '/^VmRSS/ {printf "%.0f\n", $2 / 1024}' "/proc/$1/status"; }
now_ns() { date +%s%N; }
# Cores PID uses over $seconds, printed; its RSS at the end goes to $work/rss.
sample_idle() {
  local a b
  a=$(ticks "$1")
  sleep "$seconds"
  b=$(ticks "$1")
  rss_mb "$1" >"$work/rss"
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.4f\n", (b - a) / hz / s}'
}

# A scenario leading to SCREEN (after the screens it names in "# after: NAME"), then TAIL lines.
compose() {
  local name=$1
  shift
  local after
  after=$(sed -n 's/^# after: //p' "$root/bench/screens/$name.script")
  {
    [ -z "$after" ] || sed '/^# after: /d' "$root/bench/screens/$after.script"
    sed '/^# after: /d' "$root/bench/screens/$name.script"
    printf '%s\n' "$@"
  } >"$work/$name.run.script"
  echo "$work/$name.run.script"
}

# Starts the game in a fresh home against a fresh server, under its own Xvfb, in the
# background: sets runner and writes the game's pid to $work/pid. Arguments: SCREEN-SIZE, then
# the game's own.
start_game() {
  local screen_size=$1
  shift
  rm -rf "${work:?}/home" "$work/pid" "$work/ready.png" "$work/stats"
  mkdir -p "$work/home"
  start_dev_server "$server" "$work/home/server" >/dev/null
  XDG_DATA_HOME=$work/home/data XDG_STATE_HOME=$work/home/state \
    TILEBLOOM_SERVER_BASE_URL=$server_url xvfb-run -a -s "-screen 0 ${screen_size}x24" \
    sh -c 'echo $$ > "$0"; exec "$@"' "$work/pid" "$@" >"$work/game.log" 2>&1 &
  runner=$!
}
stop_game() {
  [ -s "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null
  wait "$runner" 2>/dev/null || true
  runner=""
  stop_dev_server
}
# Waits up to 120 s for FILE; fails the figure (prints nothing) when it never comes.
wait_for() {
  local _
  for _ in $(seq 12000); do
    [ -e "$1" ] && return 0
    kill -0 "$runner" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# Idle cores of the game on SCREEN; writes its RSS to $work/rss.
idle_game() {
  local script
  script=$(compose "$1" "screenshot $work/ready.png" "wait 86400")
  start_game 1280x1024 "$game" --windowed 540x960 --script "$script"
  if ! wait_for "$work/ready.png"; then
    echo "bench/screens.sh: $1 did not show (see below)" >&2
    tail -5 "$work/game.log" >&2
    stop_game
    echo nan >"$work/rss"
    echo nan
    return
  fi
  sleep 3  # the time after a tap that the loop stays at full rate, and the screenshot's write
  local pid cores
  pid=$(cat "$work/pid")
  cores=$(sample_idle "$pid")
  stop_game
  echo "$cores"
}

# A fresh home for the peer, with a sound device that plays nowhere (without one it stops).
peer_home() {
  rm -rf "${work:?}/home" "$work/pid"
  mkdir -p "$work/home"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"
}

# Idle cores of the peer on its board; writes its RSS to $work/rss.
idle_peer() {
  peer_home
  HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'echo $$ > "$0"; exec "$1"' "$work/pid" \
    "$peer" >/dev/null 2>&1 &
  runner=$!
  sleep 4
  local pid cores
  pid=$(cat "$work/pid")
  cores=$(sample_idle "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  runner=""
  echo "$cores"
}

# Fragments of one full frame of SCREEN, in windows: the screenshot's frame of a headless run.
fragments() {
  local script
  script=$(compose "$1" "screenshot $work/ready.png")
  rm -rf "${work:?}/home" "$work/stats"
  mkdir -p "$work/home"
  start_dev_server "$server" "$work/home/server" >/dev/null
  XDG_DATA_HOME=$work/home/data XDG_STATE_HOME=$work/home/state \
    TILEBLOOM_SERVER_BASE_URL=$server_url TILEBLOOM_FRAME_STATS=$work/stats \
    "$game" --headless --fixed-dt 0.0166667 --script "$script" >"$work/game.log" 2>&1 || true
  stop_dev_server
  awk '$2 == 2 {f = $3 / $4} END {if (f == "") print "nan"; else printf "%.2f\n", f}' \
    "$work/stats" 2>/dev/null || echo nan
}

# Median ms between two frames drawn one after the other, in $work/stats, after the screenshot's
# line (or all of it when there is none), leaving out the first SKIP frames.
frame_ms() {
  awk -v skip="${1:-0}" '
    $2 == 2 {n = 0; prev = ""; next}
    $2 == 1 {if (prev != "" && ++n > skip) print ($1 - prev) * 1000; prev = $1; next}
    {prev = ""}' "$work/stats" | median
}

# ms a frame takes while swaps cascade at SIZE (WxH).
cascade_ms() {
  local moves=() _
  for _ in 1 2 3 4 5 6; do moves+=(move "frames 90"); done
  local script
  script=$(compose board "screenshot $work/ready.png" "${moves[@]}")
  start_game 1200x2000 env TILEBLOOM_FRAME_STATS="$work/stats" "$game" --windowed "$1" \
    --fixed-dt 0.0166667 --script "$script"
  wait "$runner" 2>/dev/null || true
  runner=""
  stop_dev_server
  frame_ms 0
}

# ms a frame of four blended full-window quads takes at SIZE, in the same renderer.
quads_ms() {
  rm -f "$work/stats"
  TB_BENCH_SCREEN=quads TILEBLOOM_FRAME_STATS=$work/stats \
    xvfb-run -a -s "-screen 0 1200x2000x24" "$yardstick" --windowed "$1" --fixed-dt 0.0166667 \
    --frames 240 >/dev/null 2>&1 || true
  frame_ms 30
}

# Seconds from the game's start to the map shown.
start_to_map() {
  local script
  script=$(compose map "quit")
  sed -i '/SignIn/d' "$script"  # the map is shown when its first node is
  sed -i "/MapNode_1/a screenshot $work/ready.png" "$script"
  now_ns >"$work/t0"
  start_game 1280x1024 sh -c 'date +%s%N > "$0"; exec "$@"' "$work/t0" "$game" \
    --windowed 540x960 --script "$script"
  if ! wait_for "$work/ready.png"; then
    stop_game
    echo nan
    return
  fi
  local t1
  t1=$(now_ns)
  stop_game
  awk -v a="$(cat "$work/t0")" -v b="$t1" 'BEGIN {printf "%.3f\n", (b - a) / 1e9}'
}

# Seconds from the peer's start to its window mapped.
peer_start() {
  peer_home
  HOME=$work/home XDG_CONFIG_HOME=$work/home/config xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 't0=$(date +%s%N); "$0" >/dev/null 2>&1 & p=$!
      until xwininfo -root -tree 2>/dev/null | grep -qi gweled; do sleep 0.01; done
      t1=$(date +%s%N); kill $p
      awk -v a="$t0" -v b="$t1" "BEGIN {printf \"%.3f\\n\", (b - a) / 1e9}"' "$peer"
}

# The art is cached before anything is timed.
XDG_DATA_HOME=$work/warm XDG_STATE_HOME=$work/warm "$game" --headless --frames 1 >/dev/null 2>&1 || true

declare -A values
add() { values[$1]+="$2 "; }
for round in $(seq "$runs"); do
  echo "round $round of $runs..." >&2
  peer_cores=$(idle_peer)
  add "peer idle" "$peer_cores"
  add "peer rss" "$(cat "$work/rss")"
  for s in "${screens[@]}"; do
    cores=$(idle_game "$s")
    add "idle $s" "$cores"
    add "ratio $s" "$(awk -v a="$cores" -v b="$peer_cores" 'BEGIN {printf "%.2f\n", a / b}')"
    [ "$s" = map ] && add "rss map" "$(cat "$work/rss")"
    add "fragments $s" "$(fragments "$s")"
  done
  for size in 540x960 1080x1920; do
    game_ms=$(cascade_ms "$size")
    floor_ms=$(quads_ms "$size")
    add "cascade $size" "$game_ms"
    add "quads $size" "$floor_ms"
    add "cascade ratio $size" "$(awk -v a="$game_ms" -v b="$floor_ms" 'BEGIN {printf "%.2f\n", a / b}')"
  done
  add "start game" "$(start_to_map)"
  add "start peer" "$(peer_start)"
done

med() { tr ' ' '\n' <<<"${values[$1]}" | grep -v '^$' | grep -v nan | median; }
echo
printf '%-34s %12s %12s %14s\n' "figure (median of $runs)" "Tile Bloom" "gweled" "ratio in round"
for s in "${screens[@]}"; do
  printf '%-34s %12s %12s %14s\n' "idle cores, $s" "$(med "idle $s")" "$(med "peer idle")" \
    "$(med "ratio $s")x"
done
for s in "${screens[@]}"; do
  printf '%-34s %12s\n' "fragments per full frame, $s" "$(med "fragments $s")"
done
printf '%-34s %12s %12s\n' "RSS windowed, MB (map; peer idle)" "$(med "rss map")" "$(med "peer rss")"
for size in 540x960 1080x1920; do
  printf '%-34s %12s %12s %14s\n' "cascade frame ms, $size" "$(med "cascade $size")" \
    "quads $(med "quads $size")" "$(med "cascade ratio $size")x"
done
printf '%-34s %12s %12s\n' "start -> map (peer: window), s" "$(med "start game")" "$(med "start peer")"
