#!/usr/bin/env bash
# Runs the fuzzer for FUZZ_SECONDS (default 600) from the kept corpus and
# writes its figures to docs/robustness.md. New inputs go to build/fuzz/corpus;
# an input that breaks a promise goes to build/fuzz/crashes and fails the run.
set -euo pipefail

seconds=${FUZZ_SECONDS:-600}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
fuzzer=$build/bin/halvenor-fuzz
work=$build/corpus
crashes=$build/crashes
log=$build/fuzz.log
report=$root/docs/robustness.md

mkdir -p "$work" "$crashes"
cp -n "$root"/tests/corpus/* "$work"/
crashesBefore=$(find "$crashes" -type f | wc -l)

# Two frames of each allocation's stack: enough to name the routine and its
# caller in a report, without unwinding thirty frames at every allocation.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=2

echo "fuzz: running for ${seconds}s; log in ${log#"$root"/}"
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -len_control=10 -timeout=30 \
  -print_final_stats=1 -artifact_prefix="$crashes/" "$work" >"$log" 2>&1 || status=$?

stat() { awk -v key="stat::$1:" '$1 == key { print $2 }' "$log"; }
last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
field() { sed -nE "s/.* $1: ([0-9]+).*/\1/p" <<<"$last"; }
counters=$(sed -nE 's/.*\(([0-9]+) inline 8-bit counters\).*/\1/p' "$log" |
  awk '{ sum += $1 } END { print sum }')
crashesFound=$(($(find "$crashes" -type f | wc -l) - crashesBefore))
runs=$(stat number_of_executed_units)
frames=$(stat frames_run)
verdict="found nothing"
[[ $status -eq 0 ]] || verdict="stopped with status $status: see ${log#"$root"/}"

cat >"$report" <<DOC
# Robustness

The fuzzer (\`make fuzz\`, built by the \`fuzz\` preset: clang, 32-bit,
libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer) runs the
plug-in's code under a substitute host whose behaviour the input decides,
frame by frame: the key states (F4, TAB, right mouse button, F3), how far the
game's timers advance, and, for every native call, the vector fix-ups the host
reports (0 to 255, the record's four targets valid) and each value it hands
back: the ordinary one, 0, a negative, a huge value, NaN, an infinity, or
nothing at all. The input also names the frame at which the host ends the
thread.

After every native call and every frame it checks that the special meter
stays in (-0.7, 100.1), that abilityActive is 0 or 1, that each pass starts
with switchStage 0 to 7, that no native is called once IsThreadAlive has
answered false, and that every stage change of the switch sequence starts a
flash; and, while the host answers finite positions and its own advancing
timer A, that each switch sequence ends within a bounded number of frames and
leaves time scale 1.0, no screen filter, scripted cameras off and its camera
released.

## What makes it fast

Both sanitizers stay on the plug-in, the substitute host and the harness; the
speed comes from what each input costs besides the plug-in's own frames.

- Coverage comes from the plug-in's code alone (\`halvenor_fuzz_coverage\` in
  \`cmake/sanitizers.cmake\`). Measured both ways, on the same build
  otherwise, 60 s each on this shared machine: with the substitute host and
  the harness instrumented as well (\`-DHALVENOR_FUZZ_HOST_COVERAGE=ON\`),
  656 inputs and 45 000 frames a second; with the plug-in alone, 2 498 inputs
  and 158 000 frames a second. Replayed through the plug-in-only build, the
  two runs' corpora reach the same 277 edges of the plug-in, with 1 687 and
  1 719 features: the host's edges, and its comparison tracing, cost three
  quarters of the time and led the fuzzer nowhere new in the plug-in.
- A thread's fiber stack comes from a pool
  (\`sim/scripthook/StackPool-linux.cpp\`): it is filled with the pattern
  once, and when a body ends, only as far down as it wrote (at most 6 KB
  here) is filled again, found by a vectorised scan that the sanitizers do
  not check. Each input used to take a fresh 1 MB stack and fill it.
- ASan keeps two frames of each allocation's stack
  (\`malloc_context_size=2\`) instead of thirty; the host's native calls
  allocate nothing any more, and the invariant checker compares names by hash
  instead of building a string for every call, so little is left to unwind.
- Inputs are at most 4 096 bytes: with 512, 1 024 and 4 096 the fuzzer ran
  178 000, 158 000 and 169 000 frames a second, each reaching all 277 edges,
  and 4 096 the most features (1 834 against 1 552 and 1 681): shorter inputs
  only raise the inputs per second, not the frames, and explore less.

On a fixed set of 1 224 inputs (201 372 frames) the fuzzer of before these
changes took 7.97 s, this one 0.87 s (2.85 s with the host's coverage).

The inputs kept in \`tests/corpus\` are replayed by \`make test\`
(\`corpus_replay_tests\`, plain and sanitized builds). Run longer or shorter
with \`make fuzz FUZZ_SECONDS=...\`.

## Latest run

| figure | value |
|---|---|
| date (UTC) | $(date -u '+%Y-%m-%d %H:%M') |
| time | ${seconds} s |
| inputs run | ${runs} |
| inputs per second | $(stat average_exec_per_sec) |
| frames run | ${frames} |
| frames per second | $(awk -v f="$frames" -v t="$seconds" 'BEGIN { printf "%.0f", f / t }') |
| frames per input | $(awk -v f="$frames" -v r="$runs" 'BEGIN { printf "%.0f", f / r }') |
| coverage: edges reached | $(field cov) of ${counters} instrumented in the plug-in's code |
| coverage: features | $(field ft) |
| corpus at the end | $(sed -nE 's/.* corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$last") |
| peak memory | $(stat peak_rss_mb) MB |
| inputs that broke a promise | ${crashesFound} |
| verdict | ${verdict} |
DOC
echo "fuzz: ${verdict}; figures in ${report#"$root"/}"
exit "$status"
