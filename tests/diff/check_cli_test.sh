#!/usr/bin/env bash
# halvenor-sim check over a folder of scenarios: golden traces written with
# --update, a changed scenario named by its first divergence, a failing one
# named by its error, --update writing only the runs that succeeded, shards
# that split the suite, and no files left behind.
set -uo pipefail
sim=$1
plugin=$2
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

# check NAME STATUS ARGS...: the exit status; the output kept in $work/out and $work/err.
check() {
  local name=$1 status=$2
  shift 2
  "$sim" check "$@" --plugin "$plugin" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got -ne $status ]]; then
    echo "$name: exit status $got, not $status: $(cat "$work/out" "$work/err")"; fail=1
  fi
}
line() {
  local name=$1 wanted=$2
  grep -qxF -- "$wanted" "$work/out" || { echo "$name: no line \"$wanted\" in: $(cat "$work/out")"; fail=1; }
}

check "no golden folder" 2 "$work/suite" --golden "$work/golden"
grep -qF -- "--golden $work/golden: no such folder" "$work/err" || { echo "no golden folder: $(cat "$work/err")"; fail=1; }
check "a scenario that is not there" 2 "$work/suite" "$work/none.toml" --golden "$work/golden" --update
grep -qF -- "$work/none.toml: no such scenario file or folder" "$work/err" || { echo "missing scenario: $(cat "$work/err")"; fail=1; }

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

# The update writes bravo's new trace, and none for delta, whose run failed.
check "update with a failing run" 1 "$work/suite" --golden "$work/golden" --update
line "update with a failing run" "4 scenarios: 2 same, 1 differ, 1 failed, 0 new; wrote 3 golden traces into $work/golden"
[[ -e "$work/golden/delta.jsonl.zst" ]] && { echo "update wrote a golden trace of a failed run"; fail=1; }
cmp -s "$work/golden/bravo.jsonl.zst" "$work/bravo-before.zst" && { echo "update kept bravo's old trace"; fail=1; }
leftovers=$(find "$work/golden" -name '*.part')
[[ -z "$leftovers" ]] || { echo "update left $leftovers"; fail=1; }
rm "$work/suite/delta.toml"
check "after the update" 0 "$work/suite" --golden "$work/golden"

rm "$work/golden/charlie.jsonl.zst"
check "a missing golden trace" 1 "$work/suite/alpha.toml" "$work/suite/charlie.toml" --golden "$work/golden"
line "a missing golden trace" "charlie: failed: no golden trace $work/golden/charlie.jsonl.zst"
line "a missing golden trace" "2 scenarios: 1 same, 0 differ, 1 failed"

# A golden trace that cannot be read fails the check, and an update replaces it.
printf 'not a trace\n' >"$work/golden/alpha.jsonl.zst"
check "an unreadable golden trace" 1 "$work/suite/alpha.toml" --golden "$work/golden"
grep -qE "^alpha: failed: $work/golden/alpha.jsonl.zst:1: " "$work/out" || { echo "unreadable golden: $(cat "$work/out")"; fail=1; }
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

# Every run's private folder is gone.
[[ -z "$(ls -A "$TMPDIR")" ]] || { echo "left in the temporary folder: $(ls -A "$TMPDIR")"; fail=1; }
exit $fail
