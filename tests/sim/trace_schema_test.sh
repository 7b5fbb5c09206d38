#!/usr/bin/env bash
# Whole traces against docs/trace.schema.json: the demo's, a windowed and
# compressed one, and broken copies that the validator must refuse at the
# line that is wrong.
# Usage: trace_schema_test.sh PYTHON VALIDATOR SCHEMA SIM PLUGIN DEMO_SCENARIO
set -uo pipefail
python=$1 validator=$2 schema=$3 sim=$4 plugin=$5 demo=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

"$sim" run "$demo" --out "$work/demo" --plugin "$plugin" --no-pictures >/dev/null ||
  { echo "demo run failed"; exit 1; }
"$sim" run "$demo" --out "$work/window" --plugin "$plugin" --no-pictures --compress \
  --from 448 --to 452 >/dev/null || { echo "windowed run failed"; exit 1; }
if ! "$python" "$validator" "$schema" "$work/demo/trace.jsonl" "$work/window/trace.jsonl.zst"; then
  fail=1
fi

# A small valid trace, then one fault each: name | line at fault | sed script.
"$sim" run "$demo" --out "$work/small" --plugin "$plugin" --no-pictures --frames 3 >/dev/null
small="$work/small/trace.jsonl"
first_frame=$(grep -n '"event":"frame"' "$small" | head -n 1 | cut -d: -f1)
cases=(
  "no header|1|1d"
  "a newer major version|1|1s/\"version\":\"1.0\"/\"version\":\"2.0\"/"
  "a header with a path in it|1|1s/}\$/,\"out\":\"\\/tmp\"}/"
  "a hash in upper case|2|2s/\"hash\":\"0x\\([0-9a-f]*\\)\"/\"hash\":\"0X\\1\"/"
  "a field no event has|$first_frame|${first_frame}s/}\$/,\"speed\":1}/"
  "a time scale that is not a number|$first_frame|${first_frame}s/\"time_scale\":[^,]*/\"time_scale\":\"fast\"/"
  "an event of no known kind|2|2s/\"event\":\"native\"/\"event\":\"call\"/"
  "a frame without its frame line|$first_frame|${first_frame}d"
  "a missing last frame|$(($(wc -l <"$small") - 1))|\$d"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name line script <<<"$case"
  sed -e "$script" "$small" >"$work/broken.jsonl"
  "$python" "$validator" "$schema" "$work/broken.jsonl" >"$work/out.txt" 2>&1
  status=$?
  if [[ $status -ne 1 ]]; then echo "$name: validator exit $status, not 1: $(cat "$work/out.txt")"; fail=1; fi
  grep -q "^$work/broken.jsonl:$line: " "$work/out.txt" ||
    { echo "$name: not refused at line $line: $(cat "$work/out.txt")"; fail=1; }
done
exit $fail
