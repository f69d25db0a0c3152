#!/usr/bin/env bash
# Runs a command that must fail, and checks what it says.
# usage: expect_failure.sh PATTERN ANTI_PATTERN COMMAND...   (non-zero exit, PATTERN in the
#        output, ANTI_PATTERN not; an empty ANTI_PATTERN checks nothing)
set -uo pipefail
pattern=$1 anti=$2
shift 2
output=$("$@" 2>&1)
status=$?
fail() {
  echo "$output" | tail -20
  echo "$1"
  exit 1
}
[ $status -ne 0 ] || fail "expected a non-zero exit"
grep -qF -- "$pattern" <<<"$output" || fail "expected the output to name: $pattern"
[ -z "$anti" ] || ! grep -qF -- "$anti" <<<"$output" || fail "the output must not say: $anti"
exit 0
