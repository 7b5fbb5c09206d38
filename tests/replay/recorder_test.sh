#!/usr/bin/env bash
# The recorder build in a host: its host trace equals the plain plug-in's byte
# for byte; its recording holds the host trace's events, is a valid trace, and
# replays with the Linux plug-in into a trace equal to it (status 0); the
# plug-in built with one changed constant is stopped at its first differing
# request, named (status 1). The host is halvenor-sim, or with WINE and RUNNER
# the Windows runner under wine with the Windows DLLs.
# Usage: recorder_test.sh SIM PYTHON SOURCE_DIR LINUX_PLUGIN CHANGED_PLUGIN SCENARIO WORK
#          PLAIN_PLUGIN RECORD_PLUGIN [WINE RUNNER]
set -uo pipefail
sim=$1 python=$2 source=$3 linux_plugin=$4 changed_plugin=$5 scenario=$6 work=$7
plain_plugin=$8 record_plugin=$9
host=("$sim") drive=""
if [[ $# -ge 11 ]]; then
  host=("${10}" "${11}") drive="Z:"  # wine maps the Linux root to drive Z:
fi
fail=0

rm -rf "$work" && mkdir -p "$work/record"
cp "$record_plugin" "$work/record/"
recorder=$work/record/$(basename "$record_plugin")
recording=$work/record/halvenor-record.jsonl
for plugin in plain:"$plain_plugin" recorded:"$recorder"; do
  "${host[@]}" run "$drive$scenario" --plugin "$drive${plugin#*:}" --out "$drive$work/${plugin%%:*}" \
    --no-pictures >"$work/${plugin%%:*}.txt" ||
    { echo "the ${plugin%%:*} run failed: $(cat "$work/${plugin%%:*}.txt")"; exit 1; }
done

cmp -s "$work/plain/trace.jsonl" "$work/recorded/trace.jsonl" ||
  { echo "the host's trace of the recorder build differs from the plain plug-in's"; fail=1; }
[[ -s $recording ]] || { echo "no recording in $work/record"; exit 1; }
"$python" "$source/tests/replay/same_events.py" "$recording" "$work/recorded/trace.jsonl" || fail=1
"$python" "$source/tests/sim/validate_trace.py" "$source/docs/trace.schema.json" "$recording" ||
  fail=1

"$sim" replay "$recording" --plugin "$linux_plugin" --out "$work/replayed" >"$work/replay.txt"
status=$?
[[ $status -eq 0 ]] || { echo "the replay exits $status: $(cat "$work/replay.txt")"; fail=1; }
cmp -s "$recording" "$work/replayed/trace.jsonl" ||
  { echo "the replay's trace differs from the recording"; fail=1; }

"$sim" replay "$recording" --plugin "$changed_plugin" >"$work/changed.txt"
status=$?
[[ $status -eq 1 ]] || { echo "the changed plug-in's replay exits $status"; fail=1; }
grep -q ": request DRAW_RECT args\[7\]: 70 in recording" "$work/changed.txt" ||
  { echo "the changed constant is not named: $(head -n 1 "$work/changed.txt")"; fail=1; }
exit $fail
