#!/usr/bin/env bash
# scripts/monkey's own verdict on how the game ended, with stand-ins for the game: a sanitizer
# report fails the run even when the game exits 0, so does a game that ends before the
# monkey's time is up, and each failure says how to replay it. Only a run the monkey itself
# passed passes.
# usage: monkey_verdicts.sh SERVER
set -uo pipefail
server=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$server" "$bin/tilebloom-server"

passed="monkey: passed after 6.00 s, seed 4: no finding in 20 actions"
# name | what the stand-in game prints (sh's echo: \n breaks the line) | its exit status | expected exit | expected in the output
cases=(
  "sanitizer report|==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\\n$passed|0|1|sanitizer report:"
  "undefined behaviour|game.cpp:3:5: runtime error: signed integer overflow\\n$passed|0|1|sanitizer report:"
  "game ended early|starting|0|1|the game ended before the monkey's time was up"
  "crash|starting|134|1|has a finding (exit 134)"
  "passed|$passed|0|0|monkey: passed"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name says status expected_status expected <<<"$entry"
  printf '#!/bin/sh\necho "%s"\nexit %s\n' "$says" "$status" >"$bin/tilebloom"
  chmod +x "$bin/tilebloom"
  output=$("$root/scripts/monkey" --minutes 0.1 --seed 4 --bin "$bin" 2>&1)
  got=$?
  if [ "$got" -ne "$expected_status" ] || ! grep -qF -- "$expected" <<<"$output"; then
    echo "$name: expected exit $expected_status and \"$expected\", got exit $got:"
    echo "$output" | tail -15
    failed=1
  elif [ "$expected_status" -ne 0 ] && ! grep -qF "replay: scripts/monkey --minutes 0.1 --seed 4" <<<"$output"; then
    echo "$name: the failure does not say how to replay it:"
    echo "$output" | tail -15
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "scripts/monkey judges every ending as it should"
exit $failed
