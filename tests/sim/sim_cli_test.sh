#!/usr/bin/env bash
# halvenor-sim's failures: exit status 2, one line on standard error naming
# what is wrong, and no trace or pictures written.
set -uo pipefail
sim=$1
plugin=$2
unknown_native_plugin=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

printf '[run]\nframes = 3\n' >"$work/good.toml"
printf '[run]\nframes = 3\n[player]\nhealth = "full"\n' >"$work/bad.toml"
touch "$work/file"

# name | expected message (a fixed string) | arguments
cases=(
  "missing plug-in|plug-in not found: $work/none.so|run $work/good.toml --out $work/out --plugin $work/none.so"
  "plug-in that is no shared object|$work/file|run $work/good.toml --out $work/out --plugin $work/file"
  "output folder under a file|cannot create the output folder '$work/file/out'|run $work/good.toml --out $work/file/out"
  "frames out of range|--frames: Value 0 not in range|run $work/good.toml --out $work/out --frames 0"
  "picture interval not a number|--picture-every|run $work/good.toml --out $work/out --picture-every x"
  "missing scenario file|$work/none.toml: cannot read the scenario file|run $work/none.toml --out $work/out"
  "bad scenario|$work/bad.toml:4:10: player.health: expected an integer|run $work/bad.toml --out $work/out"
  "no output folder|--out is required|run $work/good.toml"
  "no subcommand|A subcommand is required|"
  "window that ends before it starts|frame window 2 to 1 ends before it starts|run $work/good.toml --out $work/out --from 2 --to 1"
  "window past the run|frame window 0 to 3 goes past the run's last frame, 2|run $work/good.toml --out $work/out --to 3"
  "window that starts past the run|frame window 7 to 2 goes past the run's last frame, 2|run $work/good.toml --out $work/out --from 7"
  "window start not a number|--from: not a frame number: x|run $work/good.toml --out $work/out --from x"
  "window end negative|--to: not a frame number: -1|run $work/good.toml --out $work/out --to -1"
  "picture set not a set|--pictures 448-x: \"448-x\" is not a frame, a range A-B or a strided range A-B/S|run $work/good.toml --out $work/out --pictures 448-x"
  "picture set with a zero stride|--pictures 0-9/0: \"0-9/0\" has a stride of 0|run $work/good.toml --out $work/out --pictures 0-9/0"
  "picture set and interval both|--picture-every excludes --pictures|run $work/good.toml --out $work/out --pictures 1 --picture-every 2"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name message args <<<"$case"
  rm -rf "$work/out"
  [[ "$args" == run* && "$args" != *--plugin* ]] && args="$args --plugin $plugin"
  # shellcheck disable=SC2086
  "$sim" $args >"$work/stdout" 2>"$work/stderr" </dev/null
  status=$?
  lines=$(wc -l <"$work/stderr")
  if [[ $status -ne 2 ]]; then echo "$name: exit status $status, not 2"; fail=1; fi
  if [[ $lines -ne 1 ]]; then echo "$name: $lines lines on standard error:"; cat "$work/stderr"; fail=1; fi
  if ! grep -qF -- "$message" "$work/stderr"; then
    echo "$name: no \"$message\" in: $(cat "$work/stderr")"; fail=1
  fi
  # Not even the output folder: every one of these is found before anything is written.
  if [[ -e "$work/out" ]]; then
    echo "$name: wrote $(find "$work/out" | tr '\n' ' ')"; fail=1
  fi
done

# The version is the one the build was given, on a line of its own.
version=$("$sim" --version) || { echo "--version failed"; fail=1; }
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "--version printed: $version"; fail=1; }

# A good run says where its trace and pictures are, and they are there.
if ! "$sim" run "$work/good.toml" --out "$work/out" --plugin "$plugin" --picture-every 1 >"$work/stdout" 2>"$work/stderr"; then
  echo "good run failed: $(cat "$work/stderr")"; fail=1
fi
for file in trace.jsonl sheet.png timeline.png frames/00000.png frames/00002.png; do
  [[ -s "$work/out/$file" ]] || { echo "good run: no $file"; fail=1; }
done
grep -qF "trace: $work/out/trace.jsonl" "$work/stdout" || { echo "summary names no trace"; fail=1; }
grep -qF "$work/out/sheet.png" "$work/stdout" || { echo "summary names no sheet"; fail=1; }
grep -qE "^ran 3 frames " "$work/stdout" || { echo "summary: $(head -1 "$work/stdout")"; fail=1; }
# Bad input leaves an earlier run's output as it was.
cp "$work/out/trace.jsonl" "$work/earlier.jsonl"
"$sim" run "$work/good.toml" --out "$work/out" --plugin "$plugin" --from 2 --to 1 >/dev/null 2>&1
cmp -s "$work/out/trace.jsonl" "$work/earlier.jsonl" || { echo "bad input changed the earlier trace"; fail=1; }
[[ -s "$work/out/frames/00002.png" ]] || { echo "bad input removed the earlier pictures"; fail=1; }

# Inputs and changes a run ends before are ignored with a warning in one line;
# the run still succeeds. A key held past the end is not ignored.
# name | scenario after [run] | more arguments | the warning, empty for none
unreached=(
  "an input on the frame after the last|frames = 5\n[[input]]\nkey = \"F4\"\nframe = 5||1 input starts after the run's last frame, 4, and is ignored (the first at frame 5)"
  "inputs and a change past --frames|frames = 40\n[[input]]\nkey = \"F4\"\nframe = 30\n[[input]]\nkey = \"TAB\"\nframe = 12\n[[change]]\nframe = 20\nhealth = 50|--frames 10|2 inputs and 1 change start after the run's last frame, 9, and are ignored (the first at frame 12)"
  "a change alone|frames = 3\n[[change]]\nframe = 3\nwanted = 1||1 change starts after the run's last frame, 2, and is ignored (the first at frame 3)"
  "a key held past the end|frames = 5\n[[input]]\nkey = \"F4\"\nframe = 4\nup = 50||"
)
for case in "${unreached[@]}"; do
  IFS='|' read -r name toml more warning <<<"$case"
  printf "[run]\n$toml\n" >"$work/unreached.toml"
  # shellcheck disable=SC2086
  "$sim" run "$work/unreached.toml" --out "$work/unreached" --plugin "$plugin" --no-pictures $more \
    >/dev/null 2>"$work/stderr" || { echo "$name: the run failed: $(cat "$work/stderr")"; fail=1; }
  wanted=${warning:+halvenor-sim: warning: $work/unreached.toml: $warning}
  [[ $(cat "$work/stderr") == "$wanted" ]] ||
    { echo "$name: standard error is \"$(cat "$work/stderr")\", not \"$wanted\""; fail=1; }
done

# A window writes the pictures of the set within it, each the same file as in a
# full run, and the full trace's lines of its frames after its own header.
printf '[run]\nframes = 12\n[[input]]\nkey = "F4"\nframe = 5\n' >"$work/twelve.toml"
"$sim" run "$work/twelve.toml" --out "$work/full" --plugin "$plugin" --picture-every 1 >/dev/null 2>&1 ||
  { echo "full run failed"; fail=1; }
if ! "$sim" run "$work/twelve.toml" --out "$work/window" --plugin "$plugin" --from 4 --to 7 \
    --pictures 5-6,9 >"$work/stdout" 2>"$work/stderr"; then
  echo "windowed run failed: $(cat "$work/stderr")"; fail=1
fi
pictures=$(cd "$work/window/frames" && echo *.png)
[[ "$pictures" == "00005.png 00006.png" ]] || { echo "window wrote pictures: $pictures"; fail=1; }
for picture in 00005.png 00006.png; do
  cmp -s "$work/window/frames/$picture" "$work/full/frames/$picture" ||
    { echo "window's $picture differs from the full run's"; fail=1; }
done
grep -E '^\{"frame":[4-7],' "$work/full/trace.jsonl" >"$work/expected.jsonl"
[[ $(wc -l <"$work/expected.jsonl") -gt 8 ]] || { echo "full trace has no lines of frames 4 to 7"; fail=1; }
tail -n +2 "$work/window/trace.jsonl" | cmp -s - "$work/expected.jsonl" ||
  { echo "window trace is not the full trace's lines of frames 4 to 7"; fail=1; }
head -n 1 "$work/window/trace.jsonl" | grep -qF '"frames":12,"frame_ms":33.333333333333336,"window":{"from":4,"to":7}}' ||
  { echo "window header: $(head -n 1 "$work/window/trace.jsonl")"; fail=1; }
grep -qF "cover frames 4 to 7" "$work/stdout" || { echo "summary names no window: $(cat "$work/stdout")"; fail=1; }
grep -qF ", 2 frames in $work/window/frames" "$work/stdout" || { echo "summary counts no pictures"; fail=1; }

# --compress: the .zst decompresses to exactly the plain trace.
if ! "$sim" run "$work/twelve.toml" --out "$work/zst" --plugin "$plugin" --no-pictures --compress >"$work/stdout" 2>"$work/stderr"; then
  echo "compressed run failed: $(cat "$work/stderr")"; fail=1
fi
grep -qF "trace: $work/zst/trace.jsonl.zst" "$work/stdout" || { echo "summary names no compressed trace"; fail=1; }
[[ ! -e "$work/zst/trace.jsonl" ]] || { echo "compressed run wrote a plain trace too"; fail=1; }
zstd -q -d -c "$work/zst/trace.jsonl.zst" | cmp -s - "$work/full/trace.jsonl" ||
  { echo "zstd -d of trace.jsonl.zst is not the plain trace"; fail=1; }

# The summary names the hashes the world did not know and counts their calls as errors.
if ! "$sim" run "$work/good.toml" --out "$work/unknown" --plugin "$unknown_native_plugin" --no-pictures >"$work/stdout" 2>"$work/stderr"; then
  echo "run with an unknown native failed: $(cat "$work/stderr")"; fail=1
fi
grep -qE "^  0x0badf00d +3$" "$work/stdout" || { echo "summary names no unknown hash: $(cat "$work/stdout")"; fail=1; }
grep -qF "calls with an error: 3" "$work/stdout" || { echo "summary counts no errors: $(cat "$work/stdout")"; fail=1; }
# --keep-scenario: DIR/scenario.toml is the scenario file as it was, and a later
# run with it replaces the folder (the scenario is the run's own), one without
# it leaves none behind.
for pass in first again; do
  if ! "$sim" run "$work/twelve.toml" --out "$work/kept" --plugin "$plugin" --no-pictures --keep-scenario 2>"$work/stderr"; then
    echo "run --keep-scenario ($pass) failed: $(cat "$work/stderr")"; fail=1
  fi
  cmp -s "$work/kept/scenario.toml" "$work/twelve.toml" || { echo "kept scenario ($pass) is not the file run"; fail=1; }
done
"$sim" run "$work/twelve.toml" --out "$work/kept" --plugin "$plugin" --no-pictures >/dev/null 2>"$work/stderr" ||
  { echo "run over a kept scenario failed: $(cat "$work/stderr")"; fail=1; }
[[ ! -e "$work/kept/scenario.toml" ]] || { echo "a run without --keep-scenario left the old scenario"; fail=1; }
exit $fail
