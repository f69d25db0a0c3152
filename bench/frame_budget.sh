#!/usr/bin/env bash
# The frame budget of the game, side by side for two builds (this one and, for example, the
# landed one built elsewhere): `--help`, start to first frame headless, peak memory of scripted
# runs, and CPU of the windowed demo screen under Xvfb, looping decorations on ("demo") and
# everything stopped ("still"). Medians of RUNS runs; CPU is cores used over SECONDS seconds.
# usage: bench/frame_budget.sh BUILD_DIR [OTHER_BUILD_DIR] [RUNS] [SECONDS]
#   (each build needs app/tilebloom and bench/tb_bench_idle: a Release build with TB_BENCH on)
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("${1:-build/release}")
[ -n "${2:-}" ] && builds+=("$2")
runs=${3:-5}
seconds=${4:-10}
export MESA_GLES_VERSION_OVERRIDE=${MESA_GLES_VERSION_OVERRIDE:-3.0} SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
elapsed_ms() {  # command... → wall milliseconds
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f\n", (b - a) / 1e6}'
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }  # user + system, all threads
idle_cores() {  # build screen → cores used by the windowed loop over $seconds
  local build=$1 screen=$2
  TB_BENCH_SCREEN=$screen xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'echo $$ > "$0"; exec "$1" --windowed 540x960' "$work/pid" \
    "$build/bench/tb_bench_idle" >/dev/null 2>&1 &
  local runner=$!
  pids+=("$runner")
  sleep 4  # start-up and the first frames
  local pid
  pid=$(cat "$work/pid")
  local a b hz
  hz=$(getconf CLK_TCK)
  a=$(ticks "$pid")
  sleep "$seconds"
  b=$(ticks "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.3f\n", (b - a) / hz / s}'
}

printf '%-44s' "figure"
for build in "${builds[@]}"; do printf '%22s' "$build"; done
echo
row() {  # label, then a command per build printing one number a run
  local label=$1 fn=$2
  shift 2
  printf '%-44s' "$label"
  for build in "${builds[@]}"; do
    local values=()
    for _ in $(seq "$runs"); do values+=("$("$fn" "$build" "$@")"); done
    printf '%22s' "$(printf '%s\n' "${values[@]}" | median)"
  done
  echo
}
help_ms() { elapsed_ms "$1/app/tilebloom" --help; }
version_ms() { elapsed_ms "$1/app/tilebloom" --version; }
first_frame_ms() { elapsed_ms "$1/app/tilebloom" --headless --frames 1; }
first_start_ms() {  # nothing cached yet: the first start on a machine
  rm -rf "$work/cache"
  first_frame_ms "$1"
}
rss_mb() {
  /usr/bin/time -f %M -o "$work/rss" "$1/app/tilebloom" --headless --fixed-dt 0.0166667 \
    --frames "$2" >/dev/null 2>&1 || true
  echo $(($(tail -1 "$work/rss") / 1024))
}

row "--help, ms" help_ms
row "--version, ms" version_ms
for build in "${builds[@]}"; do "$build/app/tilebloom" --headless --frames 1 >/dev/null 2>&1; done
row "start to first frame (and exit), headless, ms" first_frame_ms
row "  the same, first start (nothing cached), ms" first_start_ms
runs_saved=$runs
runs=1
row "peak RSS, --fixed-dt, 600 frames, MB" rss_mb 600
row "peak RSS, --fixed-dt, 3000 frames, MB" rss_mb 3000
runs=$((runs_saved < 3 ? runs_saved : 3))
row "CPU, windowed demo screen idle, cores" idle_cores demo
row "CPU, windowed still screen, cores" idle_cores still
