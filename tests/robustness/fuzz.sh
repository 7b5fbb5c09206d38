#!/usr/bin/env bash
# Runs each fuzzer named in FUZZERS (default "host scenario") for FUZZ_SECONDS
# (default 600) from its kept corpus and puts its figures in docs/robustness.md,
# between that fuzzer's markers. New inputs go to build/fuzz/corpus-NAME; an
# input that breaks a promise goes to build/fuzz/crashes-NAME and fails the run.
set -euo pipefail

seconds=${FUZZ_SECONDS:-600}
fuzzers=${FUZZERS:-host scenario}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
report=$root/docs/robustness.md

# name | fuzzer | kept corpus | libFuzzer's options for it
declare -A program=([host]=halvenor-fuzz [scenario]=halvenor-scenario-fuzz)
declare -A kept=([host]=tests/corpus [scenario]=tests/scenario-corpus)
declare -A options=([host]="-max_len=4096 -len_control=10" [scenario]="-max_len=8192 -dict=$root/tests/robustness/scenario.dict")

# Replaces the lines between "<!-- figures NAME -->" and "<!-- end figures NAME -->".
put_figures() {
  local name=$1 table=$2
  awk -v start="<!-- figures $name -->" -v end="<!-- end figures $name -->" -v table="$table" '
    $0 == start { print; while ((getline line < table) > 0) print line; skipping = 1; next }
    $0 == end { skipping = 0 }
    !skipping { print }' "$report" >"$report.new"
  mv "$report.new" "$report"
}

# Two frames of each allocation's stack: enough to name the routine and its
# caller in a report, without unwinding thirty frames at every allocation.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=2

status=0
for name in $fuzzers; do
  work=$build/corpus-$name
  crashes=$build/crashes-$name
  log=$build/fuzz-$name.log
  mkdir -p "$work" "$crashes"
  cp -n "$root/${kept[$name]}"/* "$work"/
  crashesBefore=$(find "$crashes" -type f | wc -l)

  echo "fuzz: running the $name fuzzer for ${seconds}s; log in ${log#"$root"/}"
  runStatus=0
  # shellcheck disable=SC2086
  "$build/bin/${program[$name]}" -max_total_time="$seconds" ${options[$name]} -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" >"$log" 2>&1 || runStatus=$?

  stat() { awk -v key="stat::$1:" '$1 == key { print $2 }' "$log"; }
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  field() { sed -nE "s/.* $1: ([0-9]+).*/\1/p" <<<"$last"; }
  counters=$(sed -nE 's/.*\(([0-9]+) inline 8-bit counters\).*/\1/p' "$log" |
    awk '{ sum += $1 } END { print sum }')
  crashesFound=$(($(find "$crashes" -type f | wc -l) - crashesBefore))
  runs=$(stat number_of_executed_units)
  # The host fuzzer counts the frames it runs; the scenario fuzzer's runs are scenarios.
  frames=$(stat frames_run)
  frameRows=""
  if [[ -n $frames ]]; then
    frameRows="| frames run | ${frames} |
| frames per second | $(awk -v f="$frames" -v t="$seconds" 'BEGIN { printf "%.0f", f / t }') |
| frames per input | $(awk -v f="$frames" -v r="$runs" 'BEGIN { printf "%.0f", f / r }') |"$'\n'
  fi
  verdict="found nothing"
  [[ $runStatus -eq 0 ]] || verdict="stopped with status $runStatus: see ${log#"$root"/}"

  table=$(mktemp)
  cat >"$table" <<DOC
| figure | value |
|---|---|
| date (UTC) | $(date -u '+%Y-%m-%d %H:%M') |
| time | ${seconds} s |
| inputs run | ${runs} |
| inputs per second | $(stat average_exec_per_sec) |
${frameRows}| coverage: edges reached | $(field cov) of ${counters} instrumented |
| coverage: features | $(field ft) |
| corpus at the end | $(sed -nE 's/.* corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$last") |
| peak memory | $(stat peak_rss_mb) MB |
| inputs that broke a promise | ${crashesFound} |
| verdict | ${verdict} |
DOC
  put_figures "$name" "$table"
  rm -f "$table"
  echo "fuzz: the $name fuzzer ${verdict}; figures in ${report#"$root"/}"
  [[ $runStatus -eq 0 ]] || status=$runStatus
done
exit "$status"
