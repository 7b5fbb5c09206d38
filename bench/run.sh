#!/usr/bin/env bash
# make bench: runs the benchmarks and the callgrind counts on the linux32
# build and writes their figures into docs/performance.md.
set -euo pipefail

bin=build/linux32/bin
results=build/linux32/bench-results
rm -rf "$results"
mkdir -p "$results"

"$bin/halvenor-bench" --benchmark_repetitions=9 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$results/timings.json" --benchmark_out_format=json

# Each workload's instructions, counted only between its start and end marks
# (and, as further arguments name them, in the functions of other threads).
count() {
  local workload=$1 repeats=$2
  shift 2
  mkdir -p "$results/$(dirname "$workload")"
  valgrind --tool=callgrind --collect-atstart=no --quiet "$@" \
    --callgrind-out-file="$results/$workload.callgrind" \
    "$bin/halvenor-bench" count "$workload" "$repeats" >"$results/$workload.txt"
}
for native in TIMERA DRAW_RECT DRAW_SPRITE IS_AREA_OCCUPIED; do
  count "$native/wrapper" 200
  count "$native/by_hand" 200
  count "$native/by_hand_tested" 200
done
for native in GET_CLOSEST_CHAR IS_PLAYER_FREE_AIMING_AT_CHAR; do
  count "$native/by_hand" 200
done
for frame in overlay_off_idle overlay_on worst_case; do
  count "frame/$frame" 100
done
count wait/host 1000
count march/by_hand 100
# The trace is encoded and written on threads of its own.
count trace/demo_on 1 --toggle-collect='sim::TraceRecorder::Encode()' \
  --toggle-collect='sim::TraceRecorder::Write()'
count trace/demo_off 1
count render/picture 8

"$bin/halvenor-bench-report" "$results" docs/performance.md
echo "docs/performance.md written from $results"

# The trace tools against their floors: cmp, zstd, wc.
python3 bench/trace_tools.py "$bin" build/linux32/bench-tools docs/performance.md
echo "docs/performance.md: the trace tools' figures written"
