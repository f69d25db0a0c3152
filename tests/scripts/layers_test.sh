#!/usr/bin/env bash
# scripts/check_layers against the project's own scripts/layers: the source tree holds to it, and
# each planted include below is let through or refused, naming file, line, include and rule.
# usage: layers_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

if ! report=$("$source_dir/scripts/check_layers" "$source_dir" 2>&1); then
  echo "the source tree breaks its layering:"
  echo "$report"
  failures=1
fi

# expect | planted file | its include | what the report must say ("" when let through)
# An extra file planted beforehand is "file<include" after the fourth column.
cases=(
  'pass|engine/a.cpp|common/json_fields.h|'
  'pass|net/a.cpp|net/communication_center.h|'
  'pass|sdk/a.cpp|data/native_helper.h|'
  'pass|app/main.cpp|engine/world.h|'
  'pass|tests/net/a_test.cpp|server/game_server.h|'
  'fail|sdk/a.cpp|data/user_data.h|sdk/a.cpp:1: #include "data/user_data.h": sdk may include only engine common data/native_helper.h shop/purchase_service.h (scripts/layers)'
  'fail|server/a.cpp|engine/log.h|server/a.cpp:1: #include "engine/log.h": server may include only'
  'fail|app/server_main.cpp|engine/world.h|app/server_main.cpp:1: #include "engine/world.h": app/server_main.cpp may include only server common'
  'fail|bench/a.cpp|tests/harness/temp_dir.h|bench/a.cpp:1: #include "tests/harness/temp_dir.h": bench may include only'
  'fail|net/a.cpp|sdk/device_helper.h|net/a.cpp:1: #include "sdk/device_helper.h": net may include only data ui kit engine common'
  'fail|data/a.cpp|net/messages.h|data/a.cpp:1: #include "net/messages.h": data may include only'
  'fail|kit/a.cpp|net/messages.h|kit/a.cpp:1: #include "net/messages.h": kit may include only engine common'
  'fail|engine/a.h|kit/localization.h|engine/a.h:1: #include "kit/localization.h": engine may include only common'
  'fail|common/a.h|engine/log.h|common/a.h:1: #include "engine/log.h": common may include only nothing outside itself'
  'fail|newfolder/a.cpp|engine/log.h|newfolder/a.cpp: folder "newfolder/" has no line in scripts/layers'
  'fail|sdk/a.cpp|data/native_helper.h|sdk/a.cpp:1: #include "data/native_helper.h" brings in "data/user_data.h" (data/native_helper.h:1), which sdk may not include|data/native_helper.h<data/user_data.h'
)

for entry in "${cases[@]}"; do
  IFS='|' read -r expect file include message extra <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$source_dir/scripts/layers" "$tree/scripts/layers"
  git -C "$tree" init -q
  plant() {
    mkdir -p "$tree/$(dirname "$1")"
    printf '#include "%s"\n' "$2" >"$tree/$1"
    git -C "$tree" add "$1"
  }
  plant "$file" "$include"
  [ -n "$extra" ] && plant "${extra%%<*}" "${extra#*<}"
  output=$("$source_dir/scripts/check_layers" "$tree" 2>&1)
  status=$?
  if [ "$expect" = pass ] && [ $status -ne 0 ]; then
    echo "let through expected: $file including $include; got:"
    echo "$output"
    failures=1
  elif [ "$expect" = fail ] && { [ $status -eq 0 ] || ! grep -qF -- "$message" <<<"$output"; }; then
    echo "refusal expected: $file including $include, saying: $message"
    echo "got (status $status): $output"
    failures=1
  fi
done
[ $failures -eq 0 ] && echo "layering: every case as expected"
exit $failures
