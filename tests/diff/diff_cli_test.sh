#!/usr/bin/env bash
# halvenor-sim diff on real runs: two demo runs agree; the demo with the
# player's health at 130 in place of 140 parts at frame 450 on the world's
# answer to GET_CHAR_HEALTH, and the health bar's DRAW_RECT is what the plug-in
# then does differently. Exit 0 same, 1 differ, 2 trouble with one line.
set -uo pipefail
sim=$1
plugin=$2
demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

sed 's/^health = 140$/health = 130/' "$demo" >"$work/health130.toml"
grep -q '^health = 130$' "$work/health130.toml" || { echo "the demo sets no health 140"; exit 1; }
"$sim" run "$demo" --out "$work/one" --plugin "$plugin" --no-pictures >/dev/null &
"$sim" run "$demo" --out "$work/two" --plugin "$plugin" --no-pictures --compress >/dev/null &
"$sim" run "$work/health130.toml" --out "$work/130" --plugin "$plugin" --no-pictures >/dev/null &
for job in $(jobs -p); do wait "$job" || { echo "a demo run failed"; exit 1; }; done
one=$work/one/trace.jsonl
two=$work/two/trace.jsonl.zst
low=$work/130/trace.jsonl

# expect NAME STATUS ARGS...: the exit status, and the output kept in $work/out and $work/err.
expect() {
  local name=$1 status=$2
  shift 2
  "$sim" diff "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got -ne $status ]]; then
    echo "$name: exit status $got, not $status: $(cat "$work/out" "$work/err")"; fail=1
  fi
}
has() {
  grep -qF -- "$2" "$work/out" || { echo "$1: no \"$2\" in: $(cat "$work/out")"; fail=1; }
}

expect "two demo runs, one compressed" 0 "$one" "$two"
[[ -s "$work/out" || -s "$work/err" ]] && { echo "same traces printed: $(cat "$work/out" "$work/err")"; fail=1; }

expect "two demo runs as JSON" 0 "$one" "$two" --json
[[ $(cat "$work/out") == '{"same":true}' ]] || { echo "same traces as JSON: $(cat "$work/out")"; fail=1; }

expect "health 130" 1 "$one" "$low"
first=$(sed -n 1p "$work/out")
then=$(grep '^then ' "$work/out")
[[ "$first" == "frame 450, event "*": answer GET_CHAR_HEALTH args[1].out: 140 in A (line "*"), 130 in B (line "*")" ]] ||
  { echo "health 130: first divergence: $first"; fail=1; }
[[ "$then" == "then frame 450, event "*": request DRAW_RECT args["*"]: "* ]] ||
  { echo "health 130: the request it causes: $then"; fail=1; }
has "health 130" "  A: {\"frame\":450,\"event\":\"native\",\"name\":\"GET_CHAR_HEALTH\""

expect "health 130 as JSON" 1 "$one" "$low" --json
python3 - "$work/out" <<'PY' || fail=1
import json, sys
report = json.load(open(sys.argv[1]))
first, request = report["first"], report["request"]
checks = [
    (report["same"], False), (first["side"], "answer"), (first["subject"], "GET_CHAR_HEALTH"),
    (first["path"], "args[1].out"), (first["a"]["frame"], 450), (first["a"]["value"], 140),
    (first["b"]["value"], 130), (request["side"], "request"), (request["subject"], "DRAW_RECT"),
    (request["a"]["frame"], 450),
]
for got, wanted in checks:
    if got != wanted:
        print(f"health 130 as JSON: {got!r} where {wanted!r} was expected")
        sys.exit(1)
PY

expect "context" 1 "$one" "$low" --context 3
[[ $(grep -c '^  [0-9]*: {"frame":450,' "$work/out") -eq 3 ]] || { echo "context: $(cat "$work/out")"; fail=1; }

# The health differs, the armour does not.
expect "only the armour" 0 "$one" "$low" --only GET_CHAR_ARMOUR,GET_PLAYER_ID
expect "only the health" 1 "$one" "$low" --only GET_CHAR_ARMOUR,GET_CHAR_HEALTH
has "only the health" "answer GET_CHAR_HEALTH args[1].out"
# Native names are told in any case, as the viewer's filter tells them.
expect "only the health, in lower case" 1 "$one" "$low" --only get_char_armour,Get_Char_Health
has "only the health, in lower case" "answer GET_CHAR_HEALTH args[1].out"

# Every stretch of frames that differs: the health stays 130 from frame 450 on.
expect "all ranges, two demo runs" 0 "$one" "$two" --all
[[ -s "$work/out" ]] && { echo "all ranges of the same traces printed: $(cat "$work/out")"; fail=1; }
expect "all ranges, health 130" 1 "$one" "$low" --all
[[ $(cat "$work/out") == "frames 450 to 2399 differ" ]] || { echo "all ranges, health 130: $(cat "$work/out")"; fail=1; }
expect "all ranges as JSON" 1 "$low" "$two" --all --json
[[ $(cat "$work/out") == '{"more":false,"ranges":[{"from":450,"to":2399}]}' ]] ||
  { echo "all ranges as JSON: $(cat "$work/out")"; fail=1; }

# Trouble: exit status 2 and one line naming file, place and reason.
sed '5s/.*/{"frame":0,"event":"native","na/' "$one" >"$work/broken.jsonl"
sed '1s/"version":"1.0"/"version":"2.0"/' "$one" >"$work/newer.jsonl"
head -n 20000 "$one" >"$work/cut.jsonl"
deep=$(printf '%*s' 30000 '')
sed "2s/}\$/,\"x\":${deep// /[}${deep// /]}}/" "$one" >"$work/deep.jsonl"
cases=(
  "missing trace|$work/none.jsonl: cannot read the trace|$one $work/none.jsonl"
  "a line that is no event|$work/broken.jsonl:5: not a trace event|$one $work/broken.jsonl"
  "a line nested 30,000 deep|$work/deep.jsonl:2: not a trace event: nested deeper than the 16 levels|$one $work/deep.jsonl"
  "a trace cut short|$work/cut.jsonl:20000: the trace is cut: it ends in frame|$one $work/cut.jsonl"
  "a newer format|$work/newer.jsonl:1: trace format 2.0 is newer|$work/newer.jsonl $one"
  "an unknown native|--only: no native is named DRAW_RECTANGLE|$one $one --only DRAW_RECTANGLE"
  "one trace only|B is required|$one"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name message args <<<"$case"
  # shellcheck disable=SC2086
  expect "$name" 2 $args
  [[ $(wc -l <"$work/err") -eq 1 ]] || { echo "$name: $(wc -l <"$work/err") lines on standard error"; fail=1; }
  grep -qF -- "$message" "$work/err" || { echo "$name: no \"$message\" in: $(cat "$work/err")"; fail=1; }
done
exit $fail
