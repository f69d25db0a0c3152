#!/usr/bin/env bash
# Runs the game on a scenario and checks how it ends.
# usage: run_script.sh pass GAME SCRIPT
#        run_script.sh fail GAME SCRIPT PATTERN   (non-zero exit, PATTERN in the output)
# TB_GAME_ARGS holds extra arguments for the game (for example "--scene demo").
set -uo pipefail
expect=$1 game=$2 script=$3 pattern=${4:-}
# shellcheck disable=SC2086 # the extra arguments are words on purpose
output=$("$game" ${TB_GAME_ARGS:-} --headless --fixed-dt 0.0166667 --script "$script" 2>&1)
status=$?
if [ "$expect" = pass ]; then
  [ $status -eq 0 ] && exit 0
  echo "$output" | tail -20
  echo "expected exit 0, got $status"
  exit 1
fi
if [ $status -eq 0 ]; then
  echo "$output" | tail -20
  echo "expected a non-zero exit"
  exit 1
fi
if ! grep -qF -- "$pattern" <<<"$output"; then
  echo "$output" | tail -20
  echo "expected the output to name: $pattern"
  exit 1
fi
exit 0
