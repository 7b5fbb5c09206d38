#!/usr/bin/env bash
# halvenor-sim check over a folder of scenarios: golden traces written with
# --update, a changed scenario named by its first divergence, a failing one
# named by its error, --update writing only the runs that succeeded, shards
# that split the suite, faulty plug-ins, interrupts, and no files left behind.
set -uo pipefail
sim=$1
plugin=$2
crash_in_frame=$3
throw_in_frame=$4
never_waits=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/suite"

# The overlay on from frame 5; the health drops at frame 20.
scenario() {
  printf '[run]\nframes = 40\n[player]\nhealth = 200\n[[input]]\nkey = "F4"\nframe = 5\n'
  printf '[[change]]\nframe = 20\nhealth = %s\n' "$1"
}
scenario 150 >"$work/suite/alpha.toml"
scenario 150 >"$work/suite/bravo.toml"
scenario 170 >"$work/suite/charlie.toml"
# Not a scenario: only .toml files in a folder are.
printf 'the suite of the check test\n' >"$work/suite/notes.txt"

# check_with PLUGIN NAME STATUS ARGS...: the exit status; the output kept in $work/out and $work/err.
check_with() {
  local plugin=$1 name=$2 status=$3
  shift 3
  "$sim" check "$@" --plugin "$plugin" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got -ne $status ]]; then
    echo "$name: exit status $got, not $status: $(cat "$work/out" "$work/err")"; fail=1
  fi
}
check() { check_with "$plugin" "$@"; }
line() {
  local name=$1 wanted=$2
  grep -qxF -- "$wanted" "$work/out" || { echo "$name: no line \"$wanted\" in: $(cat "$work/out")"; fail=1; }
}

check "no golden folder" 2 "$work/suite" --golden "$work/golden"
grep -qxF -- "halvenor-sim: --golden $work/golden: no such folder (--update makes it and writes the golden traces)" "$work/err" || { echo "no golden folder: $(cat "$work/err")"; fail=1; }
check "a scenario that is not there" 2 "$work/suite" "$work/none.toml" --golden "$work/golden" --update
grep -qF -- "$work/none.toml: no such scenario file or folder" "$work/err" || { echo "missing scenario: $(cat "$work/err")"; fail=1; }

# Links that loop, where the suite or the golden folder should be: one line and exit status 2.
mkdir "$work/looped"
ln -s loop.toml "$work/looped/loop.toml"
ln -s golden-loop "$work/golden-loop"
loops=(
  "a looping link in a folder|$work/looped/loop.toml: Too many levels of symbolic links|$work/looped --golden $work/golden"
  "a looping scenario|$work/looped/loop.toml: Too many levels of symbolic links|$work/looped/loop.toml --golden $work/golden"
  "a looping golden folder|--golden $work/golden-loop: Too many levels of symbolic links|$work/suite --golden $work/golden-loop"
)
for case in "${loops[@]}"; do
  IFS='|' read -r name message args <<<"$case"
  # shellcheck disable=SC2086
  check "$name" 2 $args
  [[ "$(cat "$work/err")" == "halvenor-sim: $message" ]] || { echo "$name: $(cat "$work/err")"; fail=1; }
done

# Trouble with the suite: exit status 2, one line (a pattern), nothing run or written.
mkdir "$work/empty" "$work/other"
scenario 150 >"$work/other/alpha.toml"
troubles=(
  "no scenario|no scenario (.toml) in $work/empty|$work/empty"
  "two of one name|two scenarios named alpha: $work/*/alpha.toml and $work/*/alpha.toml|$work/other $work/suite"
  "shard 0|--shard 0/2: K must be from 1 to N|$work/suite --shard 0/2"
  "shard of none|--shard 1/0: K must be from 1 to N|$work/suite --shard 1/0"
  "shard without a count|--shard 2: expected K/N, two whole numbers|$work/suite --shard 2"
  "shard in words|--shard one/2: expected K/N, two whole numbers|$work/suite --shard one/2"
)
for case in "${troubles[@]}"; do
  IFS='|' read -r name message args <<<"$case"
  # shellcheck disable=SC2086
  check "$name" 2 $args --golden "$work/trouble-golden" --update
  # shellcheck disable=SC2053
  [[ "$(cat "$work/err")" == "halvenor-sim: "$message ]] || { echo "$name: standard error: $(cat "$work/err")"; fail=1; }
  [[ -z "$(ls -A "$work/trouble-golden" 2>/dev/null)" ]] || { echo "$name: wrote $(ls -A "$work/trouble-golden")"; fail=1; }
done

check "first update" 0 "$work/suite" --golden "$work/golden" --update -j 2
for name in alpha bravo charlie; do
  line "first update" "$name: new; golden trace written"
  [[ -s "$work/golden/$name.jsonl.zst" ]] || { echo "first update: no golden trace for $name"; fail=1; }
done
line "first update" "3 scenarios: 0 same, 0 differ, 0 failed, 3 new; wrote 3 golden traces into $work/golden"

check "unchanged" 0 "$work/suite" --golden "$work/golden"
line "unchanged" "alpha: same"
line "unchanged" "3 scenarios: 3 same, 0 differ, 0 failed"
# Not a terminal: no progress drawn anywhere.
[[ -s "$work/err" ]] && { echo "unchanged: wrote on standard error: $(cat "$work/err")"; fail=1; }

# An update never opens what is planted in the golden folder: not a link at the
# temporary name the old writer used, not a golden trace that is a link. Each
# golden trace becomes a file of its own, with a new file's permissions.
echo precious >"$work/victim"
ln -s "$work/victim" "$work/golden/alpha.jsonl.zst.part"
ln -sf "$work/victim" "$work/golden/bravo.jsonl.zst"
(umask 027 && exec "$sim" check "$work/suite/alpha.toml" "$work/suite/bravo.toml" \
  --golden "$work/golden" --update --plugin "$plugin") >"$work/out" 2>"$work/err" ||
  { echo "update over planted links: $(cat "$work/out" "$work/err")"; fail=1; }
[[ $(cat "$work/victim") == precious ]] || { echo "update wrote through a planted link"; fail=1; }
[[ -L "$work/golden/alpha.jsonl.zst.part" ]] || { echo "update removed a link it did not make"; fail=1; }
for name in alpha bravo; do
  golden=$work/golden/$name.jsonl.zst
  [[ -f $golden && ! -L $golden && $(stat -c %a "$golden") == 640 ]] ||
    { echo "update over planted links: $name's golden trace is $(stat -c '%F %a' "$golden")"; fail=1; }
done
rm "$work/golden/alpha.jsonl.zst.part"
check "after the update over planted links" 0 "$work/suite" --golden "$work/golden"

# bravo's health now drops to 120; delta cannot be read.
scenario 120 >"$work/suite/bravo.toml"
printf '[run]\nframes = "many"\n' >"$work/suite/delta.toml"
cp "$work/golden/bravo.jsonl.zst" "$work/bravo-before.zst"
check "one changed, one failing" 1 "$work/suite" --golden "$work/golden" -j 3
line "one changed, one failing" "alpha: same"
line "one changed, one failing" "charlie: same"
grep -qE '^bravo: differs: frame 20, event [0-9]+: answer GET_CHAR_HEALTH args\[1\]\.out: 150 in golden \(line [0-9]+\), 120 in run \(line [0-9]+\); then frame 20, event [0-9]+: request DRAW_RECT ' "$work/out" ||
  { echo "one changed: $(grep '^bravo' "$work/out")"; fail=1; }
grep -qE "^delta: failed: $work/suite/delta.toml:2:[0-9]+: run.frames" "$work/out" ||
  { echo "one failing: $(grep '^delta' "$work/out")"; fail=1; }
line "one changed, one failing" "4 scenarios: 2 same, 1 differ, 1 failed"
[[ $(sed -n 1p "$work/out") == alpha:* && $(sed -n 4p "$work/out") == delta:* ]] ||
  { echo "lines not in the order of the names: $(cat "$work/out")"; fail=1; }

# --keep keeps bravo's run beside its golden trace, for the viewer, and only bravo's.
check "keeping what differs" 1 "$work/suite" --golden "$work/golden" --keep "$work/kept"
grep -qF -- "; kept: halvenor-sim view $work/kept/bravo/golden.jsonl.zst $work/kept/bravo/run" "$work/out" ||
  { echo "keeping what differs: $(grep '^bravo' "$work/out")"; fail=1; }
[[ $(ls "$work/kept") == bravo ]] || { echo "kept: $(ls "$work/kept")"; fail=1; }
cmp -s "$work/kept/bravo/golden.jsonl.zst" "$work/golden/bravo.jsonl.zst" || { echo "kept another golden trace"; fail=1; }
[[ -f "$work/kept/bravo/run/trace.jsonl.zst" && -f "$work/kept/bravo/run/replay/run.json" ]] ||
  { echo "kept no whole run folder: $(find "$work/kept")"; fail=1; }
"$sim" diff "$work/kept/bravo/golden.jsonl.zst" "$work/kept/bravo/run/trace.jsonl.zst" >/dev/null
[[ $? -eq 1 ]] || { echo "the kept run is not the one that differs"; fail=1; }
# A folder of the user's is never written into: refused before any run.
kept_before=$(find "$work/kept" -printf '%p %s\n' | sort)
check "keeping into a folder in use" 2 "$work/suite" --golden "$work/golden" --keep "$work/kept"
grep -qF -- "--keep $work/kept: not an empty folder; name a new one, nothing is written over" "$work/err" ||
  { echo "keeping into a folder in use: $(cat "$work/err")"; fail=1; }
[[ -s "$work/out" ]] && { echo "keeping into a folder in use ran the suite: $(cat "$work/out")"; fail=1; }
[[ $(find "$work/kept" -printf '%p %s\n' | sort) == "$kept_before" ]] || { echo "the kept folder changed"; fail=1; }

# The update writes bravo's new trace, and none for delta, whose run failed.
check "update with a failing run" 1 "$work/suite" --golden "$work/golden" --update
line "update with a failing run" "4 scenarios: 2 same, 1 differ, 1 failed, 0 new; wrote 3 golden traces into $work/golden"
[[ -e "$work/golden/delta.jsonl.zst" ]] && { echo "update wrote a golden trace of a failed run"; fail=1; }
cmp -s "$work/golden/bravo.jsonl.zst" "$work/bravo-before.zst" && { echo "update kept bravo's old trace"; fail=1; }
leftovers=$(find "$work/golden" -name '*.part' -o -name '.*')
[[ -z "$leftovers" ]] || { echo "update left $leftovers"; fail=1; }
rm "$work/suite/delta.toml"
check "after the update" 0 "$work/suite" --golden "$work/golden"

# --update exits 0 whenever every run succeeds, whatever the golden trace was:
# equal, differing or not there; after it, the check finds the run's trace.
# what the golden trace is | echo's health at frame 20 | its line (a pattern) | the counts
mkdir "$work/one"
scenario 150 >"$work/one/echo.toml"
check "echo's first golden trace" 0 "$work/one" --golden "$work/one-golden" --update
cp "$work/one-golden/echo.jsonl.zst" "$work/echo-150.zst"
updates=(
  "equal|150|echo: same; golden trace written|1 same, 0 differ, 0 failed, 0 new"
  "differing|120|echo: differs: frame 20, .*; golden trace written|0 same, 1 differ, 0 failed, 0 new"
  "not there|150|echo: new; golden trace written|0 same, 0 differ, 0 failed, 1 new"
)
for case in "${updates[@]}"; do
  IFS='|' read -r golden health wanted counts <<<"$case"
  name="update over a golden trace $golden"
  cp "$work/echo-150.zst" "$work/one-golden/echo.jsonl.zst"
  [[ $golden == "not there" ]] && rm "$work/one-golden/echo.jsonl.zst"
  scenario "$health" >"$work/one/echo.toml"
  check "$name" 0 "$work/one" --golden "$work/one-golden" --update
  grep -qxE -- "$wanted" "$work/out" || { echo "$name: no line \"$wanted\" in: $(cat "$work/out")"; fail=1; }
  line "$name" "1 scenario: $counts; wrote 1 golden trace into $work/one-golden"
  check "$name, then checked" 0 "$work/one" --golden "$work/one-golden"
done

rm "$work/golden/charlie.jsonl.zst"
check "a missing golden trace" 1 "$work/suite/alpha.toml" "$work/suite/charlie.toml" --golden "$work/golden"
line "a missing golden trace" "charlie: failed: no golden trace $work/golden/charlie.jsonl.zst (--update writes it)"
line "a missing golden trace" "2 scenarios: 1 same, 0 differ, 1 failed"

# A golden trace that cannot be read fails the check, and an update replaces it.
cp "$work/golden/alpha.jsonl.zst" "$work/suite-golden-alpha.zst"
printf 'not a trace\n' >"$work/golden/alpha.jsonl.zst"
check "an unreadable golden trace" 1 "$work/suite/alpha.toml" --golden "$work/golden"
grep -qE "^alpha: failed: $work/golden/alpha.jsonl.zst:1: " "$work/out" || { echo "unreadable golden: $(cat "$work/out")"; fail=1; }
# One nested 100,000 deep, or cut at its end, fails likewise; the check leaves nothing behind.
zstd -dcq "$work/suite-golden-alpha.zst" >"$work/alpha.jsonl"
deep=$(printf '%*s' 100000 '')
{ head -n 1 "$work/alpha.jsonl"; printf '{"frame":0,"event":"native","args":%s%s}\n' "${deep// /[}" "${deep// /]}"; } |
  zstd -q >"$work/golden/alpha.jsonl.zst"
check "a golden trace nested 100,000 deep" 1 "$work/suite/alpha.toml" --golden "$work/golden"
line "a golden trace nested 100,000 deep" "alpha: failed: $work/golden/alpha.jsonl.zst:2: not a trace event: nested deeper than the 16 levels a trace line may have (column 51)"
# The same events compressed otherwise are read and compared: still the same.
zstd -q -19 <"$work/alpha.jsonl" >"$work/golden/alpha.jsonl.zst"
cmp -s "$work/golden/alpha.jsonl.zst" "$work/suite-golden-alpha.zst" &&
  { echo "compressed otherwise: the same bytes, which shows nothing"; fail=1; }
check "a golden trace compressed otherwise" 0 "$work/suite/alpha.toml" --golden "$work/golden"
line "a golden trace compressed otherwise" "alpha: same"
head -n -1 "$work/alpha.jsonl" | zstd -q >"$work/golden/alpha.jsonl.zst"
check "a cut golden trace" 1 "$work/suite/alpha.toml" --golden "$work/golden"
grep -qE "^alpha: failed: $work/golden/alpha.jsonl.zst:[0-9]+: the trace is cut: it ends inside its last frame, 39$" "$work/out" ||
  { echo "a cut golden trace: $(cat "$work/out")"; fail=1; }
[[ -z "$(ls -A "$TMPDIR")" ]] || { echo "left in the temporary folder: $(ls -A "$TMPDIR")"; fail=1; }
rm "$work/golden/alpha.jsonl.zst" && ln -s alpha.jsonl.zst "$work/golden/alpha.jsonl.zst"
check "a looping golden trace" 1 "$work/suite/alpha.toml" --golden "$work/golden"
line "a looping golden trace" "alpha: failed: $work/golden/alpha.jsonl.zst: Too many levels of symbolic links"
[[ -z "$(ls -A "$TMPDIR")" ]] || { echo "left in the temporary folder: $(ls -A "$TMPDIR")"; fail=1; }
check "an unreadable golden trace updated" 0 "$work/suite/alpha.toml" --golden "$work/golden" --update
line "an unreadable golden trace updated" "alpha: new; golden trace written"

# Two shards of three scenarios: each runs its own, together all of them once.
scenario 170 >"$work/suite/charlie.toml"
check "restore" 0 "$work/suite" --golden "$work/golden" --update
shards=""
for shard in 1/2 2/2; do
  check "shard $shard" 0 "$work/suite" --golden "$work/golden" --shard "$shard"
  shards+=$(grep -oE '^[a-z]+: same$' "$work/out" | cut -d: -f1 | tr '\n' ' ')
done
[[ "$shards" == "alpha bravo charlie " ]] || { echo "shards ran: $shards"; fail=1; }
check "a shard past the count" 2 "$work/suite" --golden "$work/golden" --shard 3/2
grep -qF -- "--shard 3/2: K must be from 1 to N" "$work/err" || { echo "shard 3/2: $(cat "$work/err")"; fail=1; }

# A plug-in that goes wrong fails each scenario with its run's line, and the
# check goes on to the next; --frame-timeout reaches the runs.
faults=(
  "$crash_in_frame|crashed with SIGSEGV (invalid memory access at 0x00000000) while the plug-in ran frame 2; last native call: GET_PLAYER_ID"
  "$throw_in_frame|uncaught exception std::runtime_error (\"the plug-in gave up\") while the plug-in ran frame 2; last native call: GET_PLAYER_ID"
  "$never_waits|no return to the host within 0.5 s while the plug-in ran frame 2; last native call: GET_PLAYER_ID"
)
for case in "${faults[@]}"; do
  IFS='|' read -r faulty message <<<"$case"
  name=$(basename "$faulty")
  check_with "$faulty" "$name" 1 "$work/suite/alpha.toml" "$work/suite/bravo.toml" \
    --golden "$work/golden" --frame-timeout 0.5 -j 1
  line "$name" "alpha: failed: $message"
  line "$name" "bravo: failed: $message"
  line "$name" "2 scenarios: 0 same, 0 differ, 2 failed"
done

# Interrupts of an update while long runs go on: the check passes the signal
# on, waits for the runs and leaves nothing. The short scenarios' golden traces
# are what the update writes again, the long ones' stand-ins that it must not
# touch. With two jobs c_short ends while b_long runs: its line, held back for
# b_long's, is printed at the interrupt.
# signal | jobs | long runs going on | the scenarios checked, whose lines are printed
long_scenario() { printf '[run]\nframes = 100000000\n[[input]]\nkey = "F4"\nframe = 5\n'; }
mkdir "$work/long" "$work/long-golden"
scenario 150 >"$work/long/a_short.toml"
scenario 170 >"$work/long/c_short.toml"
check "short goldens" 0 "$work/long" --golden "$work/long-golden" --update
for name in b_long d_long e_long; do
  long_scenario >"$work/long/$name.toml"
  cp "$work/long-golden/a_short.jsonl.zst" "$work/long-golden/$name.jsonl.zst"
done
goldens() { (cd "$work/long-golden" && ls -A && sha256sum -- *); }
goldens >"$work/goldens-before"
interrupts=(
  "INT|1|b_long|a_short"
  "TERM|2|b_long d_long|a_short c_short"
  "HUP|1|b_long|a_short"
)
for case in "${interrupts[@]}"; do
  IFS='|' read -r signal jobs going printed <<<"$case"
  name="SIG$signal"
  "$sim" check "$work/long" --golden "$work/long-golden" --update -j "$jobs" --plugin "$plugin" \
    >"$work/out" 2>"$work/err" </dev/null &
  pid=$!
  # The runs' private folders, .NAME.run-PID-XXXXXX, inside the check's own.
  runs=()
  for _ in $(seq 200); do
    mapfile -t runs < <(find "$TMPDIR" -mindepth 2 -maxdepth 2 -name '.*_long.run-*' -printf '%f\n' | sort)
    [[ ${#runs[@]} -eq $(wc -w <<<"$going") ]] && break
    sleep 0.05
  done
  [[ "$(printf '%s\n' "${runs[@]}" | cut -d. -f2 | tr '\n' ' ')" == "$going " ]] ||
    { echo "$name: runs going on: ${runs[*]}, not $going"; fail=1; }
  kill -s "$signal" "$pid"
  # At most 30 s: a check that does not pass the interrupt on waits for its runs.
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$name: the check still runs"; fail=1
    kill -s KILL "$pid"
  fi
  wait "$pid"
  status=$?
  [[ $status -eq $((128 + $(kill -l "$signal"))) ]] || { echo "$name: exit status $status"; fail=1; }
  wanted="halvenor-sim: check interrupted by $name after $(wc -w <<<"$printed") of 5 scenarios"
  [[ "$(cat "$work/err")" == "$wanted" ]] || { echo "$name: standard error: $(cat "$work/err")"; fail=1; }
  [[ "$(cut -d: -f1 "$work/out" | tr '\n' ' ')" == "$printed " ]] ||
    { echo "$name: lines: $(cat "$work/out")"; fail=1; }
  line "$name" "a_short: same; golden trace written"
  for run in "${runs[@]}"; do
    child=$(cut -d- -f2 <<<"$run")
    kill -0 "$child" 2>/dev/null && { echo "$name: the run of ${run%%.run*} still goes on"; kill -s KILL "$child"; fail=1; }
  done
  [[ -z "$(ls -A "$TMPDIR")" ]] || { echo "$name: left in the temporary folder: $(ls -A "$TMPDIR")"; fail=1; }
  goldens | cmp -s - "$work/goldens-before" || { echo "$name: the golden traces changed:"; goldens | diff "$work/goldens-before" -; fail=1; }
done

# Every run's private folder is gone.
[[ -z "$(ls -A "$TMPDIR")" ]] || { echo "left in the temporary folder: $(ls -A "$TMPDIR")"; fail=1; }
exit $fail
