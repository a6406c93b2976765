#!/usr/bin/env bash
# Decoding time, ours against libbrotli's, per case: the median CPU time of repetitions that run
# in random order (so that the two sides alternate), on one pinned core.
#   bench/brotli/time.sh [build dir, default build/bench] [core, default 2] [repetitions, default 15]
#                        [case filter, default all]
set -euo pipefail
dir=${1:-build/bench}
core=${2:-2}
repetitions=${3:-15}
filter=${4:-.}
program="$dir/bench/brotli/bench_brotli"
[ -x "$program" ] || { echo "build it first: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }

taskset -c "$core" "$program" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
      split(name, parts, "/"); cpu[parts[1], parts[2]] = $4; cases[parts[2]] = 1
    }
    END {
      for (c in cases) printf "%-24s ours %10.0f ns  libbrotli %10.0f ns  ratio %.3f\n", c,
        cpu["ours", c], cpu["libbrotli", c], cpu["ours", c] / cpu["libbrotli", c]
    }' | sort
