#!/usr/bin/env bash
# Instructions per answered request for "/" against decoding the start page alone, counted by
# callgrind. Each is measured as the difference between runs of 1 and 1+N iterations, so that
# start-up does not count.
#   bench/local_origin/measure.sh [build dir, default build/bench] [N, default 200]
set -euo pipefail
dir=${1:-build/bench}
n=${2:-200}
program="$dir/bench/local_origin/bench_local_origin"
[ -x "$program" ] || { echo "build it first: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }

instructions() {  # mode count
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$program" "$1" "$2" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
  rm -f "$out"
}

per_iteration() {  # mode
  local one many
  one=$(instructions "$1" 1)
  many=$(instructions "$1" $((n + 1)))
  echo $(((many - one) / n))
}

answer=$(per_iteration answer)
decode=$(per_iteration decode)
echo "answer \"/\": $answer instructions per request"
echo "decode page: $decode instructions per decoding"
awk -v a="$answer" -v d="$decode" 'BEGIN { printf "ratio: %.3f (budget: at most 1.05)\n", a / d }'
