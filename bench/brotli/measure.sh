#!/usr/bin/env bash
# Instructions per decoding, ours against libbrotli's, counted by callgrind over bench_brotli:
# the inclusive cost of brotli::decode and of the libbrotli wrapper, each divided by its calls.
#   bench/brotli/measure.sh [build dir, default build/bench] [case ..., default shipped_page_q11]
set -euo pipefail
dir=${1:-build/bench}
shift || true
cases=("${@:-shipped_page_q11}")
program="$dir/bench/brotli/bench_brotli"
[ -x "$program" ] || { echo "build it first: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }

# The inclusive instructions of the function that `pattern` names, divided by its calls (the
# callers' lines above it in callgrind_annotate's caller tree carry the call counts).
per_call() {  # annotated file, pattern
  awk -v pattern="$2" '
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR; ++i) {
        if (line[i] !~ "[*]  .*" pattern) continue
        split(line[i], fields, " ")
        gsub(",", "", fields[1])
        calls = 0
        for (j = i - 1; j > 0 && line[j] ~ "%\\)  < "; --j) {
          if (match(line[j], /\(([0-9]+)x\)/)) calls += substr(line[j], RSTART + 1, RLENGTH - 3)
        }
        printf "%d", (calls > 0 ? fields[1] / calls : 0)
        exit
      }
    }' "$1"
}

for name in "${cases[@]}"; do
  out=$(mktemp)
  LD_BIND_NOW=1 valgrind --tool=callgrind --callgrind-out-file="$out" "$program" \
    --benchmark_filter="/$name\$" --benchmark_min_time=0.05 >/dev/null 2>&1
  annotated=$(mktemp)
  callgrind_annotate --threshold=100 --inclusive=yes --tree=caller "$out" >"$annotated" 2>/dev/null
  ours=$(per_call "$annotated" 'brotli::decode\\(')
  theirs=$(per_call "$annotated" 'brotli_test::reference_decode_sized')
  awk -v n="$name" -v a="$ours" -v b="$theirs" \
    'BEGIN { printf "%-24s ours %9d  libbrotli %9d  ratio %.3f\n", n, a, b, a / b }'
  rm -f "$out" "$annotated"
done
