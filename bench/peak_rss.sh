#!/usr/bin/env bash
# Peak memory of a scripted run with a fixed frame length: prints "FRAMES frames: N MB peak RSS"
# for each frame count (it must stay flat however many frames run).
# usage: bench/peak_rss.sh [TILEBLOOM] [FRAMES...]     (default: build/release/app/tilebloom 600 3000)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/release/app/tilebloom}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(600 3000)
export MESA_GLES_VERSION_OVERRIDE=${MESA_GLES_VERSION_OVERRIDE:-3.0} SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
for frames in "${counts[@]}"; do
  /usr/bin/time -f %M -o "$work/rss" "$game" --headless --fixed-dt 0.0166667 --frames "$frames" \
    >/dev/null 2>&1
  echo "$frames frames: $(($(tail -1 "$work/rss") / 1024)) MB peak RSS"
done
