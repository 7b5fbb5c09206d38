#!/usr/bin/env bash
# halvenor-sim replay on the demo: its own trace, plain and compressed, replays
# with status 0 into a trace equal to it; a recording whose health answer is
# lower stops the plug-in at the health bar's DRAW_RECT, status 1, in diff's
# words, with the trace ending at that request; a cut recording replays to its
# last whole frame and says so; a recording a replay cannot use is one line
# naming the file and line, status 2, and leaves DIR as it was.
set -uo pipefail
sim=$1
plugin=$2
demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

"$sim" run "$demo" --out "$work/demo" --plugin "$plugin" --no-pictures --compress >/dev/null ||
  { echo "the demo run failed"; exit 1; }
zstd -q -d "$work/demo/trace.jsonl.zst" -o "$work/demo.jsonl"
recorded=$work/demo.jsonl

# expect NAME STATUS ARGS...: the exit status, and the output kept in $work/out and $work/err.
expect() {
  local name=$1 status=$2
  shift 2
  "$sim" replay "$@" --plugin "$plugin" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got -ne $status ]]; then
    echo "$name: exit status $got, not $status: $(cat "$work/out" "$work/err")"; fail=1
  fi
}
has() {
  grep -qF -- "$3" "$work/$2" || { echo "$1: no \"$3\" in: $(cat "$work/$2")"; fail=1; }
}

expect "the demo's trace" 0 "$recorded" --out "$work/replayed"
has "the demo's trace" out "replayed 2400 frames"
cmp -s "$recorded" "$work/replayed/trace.jsonl" || { echo "the replay's trace differs"; fail=1; }
expect "the compressed trace" 0 "$work/demo/trace.jsonl.zst" --out "$work/replayed-zst" --compress
zstd -q -dc "$work/replayed-zst/trace.jsonl.zst" | cmp -s "$recorded" - ||
  { echo "the compressed replay's trace differs"; fail=1; }

# The demo's health is 140 from frame 450 on; the recording answers 100.
sed '/"frame":450,/s/"GET_CHAR_HEALTH"\(.*\){"out":140}/"GET_CHAR_HEALTH"\1{"out":100}/' \
  "$recorded" >"$work/health.jsonl"
cmp -s "$recorded" "$work/health.jsonl" && { echo "the demo has no health of 140 at frame 450"; exit 1; }
expect "a lower health" 1 "$work/health.jsonl" --out "$work/health"
has "a lower health" out "frame 450, event "
has "a lower health" out ": request DRAW_RECT args["
has "a lower health" out "in recording (line "
has "a lower health" out "  replay: "
tail -n 1 "$work/health/trace.jsonl" | grep -q '"name":"DRAW_RECT"' ||
  { echo "the replay's trace does not end with the differing request"; fail=1; }

head -c -40 "$recorded" >"$work/cut.jsonl"
expect "a cut recording" 0 "$work/cut.jsonl"
has "a cut recording" err "the recording is cut in its last line: replayed to its last whole frame, 2398"
has "a cut recording" out "replayed 2399 frames"

mkdir "$work/kept" && echo earlier >"$work/kept/trace.jsonl"
sed '2000s/.*/{"frame":/' "$recorded" >"$work/malformed.jsonl"
expect "a malformed line" 2 "$work/malformed.jsonl" --out "$work/kept"
has "a malformed line" err "halvenor-sim: $work/malformed.jsonl:2000: not a trace event"
[[ $(wc -l <"$work/err") -eq 1 ]] || { echo "more than one line: $(cat "$work/err")"; fail=1; }
[[ $(cat "$work/kept/trace.jsonl") == earlier ]] || { echo "DIR changed"; fail=1; }

"$sim" run "$demo" --out "$work/window" --plugin "$plugin" --no-pictures --from 10 --to 20 \
  >/dev/null
expect "a windowed trace" 2 "$work/window/trace.jsonl"
has "a windowed trace" err "trace.jsonl:1: a windowed trace (frames 10 to 20) cannot be replayed"

expect "pictures" 0 "$recorded" --out "$work/pictured" --pictures 450,900
has "pictures" out "frames: 2 pictures in $work/pictured/frames"
[[ -s $work/pictured/frames/00450.png && -s $work/pictured/frames/00900.png ]] ||
  { echo "pictures: no frames/00450.png and 00900.png"; fail=1; }
expect "a bad picture set" 2 "$recorded" --out "$work/pictured" --pictures 9-1
has "a bad picture set" err "--pictures 9-1: "

"$sim" replay --help >"$work/out" || { echo "replay --help failed"; fail=1; }
has "--help" out "Exit status: 0 every request"
exit $fail
