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
  "output folder under a file|cannot create the output folder $work/file/out|run $work/good.toml --out $work/file/out"
  "frames out of range|--frames: Value 0 not in range|run $work/good.toml --out $work/out --frames 0"
  "picture interval not a number|--picture-every|run $work/good.toml --out $work/out --picture-every x"
  "missing scenario file|$work/none.toml: cannot read the scenario file|run $work/none.toml --out $work/out"
  "bad scenario|$work/bad.toml:4:10: player.health: expected an integer|run $work/bad.toml --out $work/out"
  "no output folder|--out is required|run $work/good.toml"
  "no subcommand|A subcommand is required|"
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
# The summary names the hashes the world did not know and counts their calls as errors.
if ! "$sim" run "$work/good.toml" --out "$work/unknown" --plugin "$unknown_native_plugin" --no-pictures >"$work/stdout" 2>"$work/stderr"; then
  echo "run with an unknown native failed: $(cat "$work/stderr")"; fail=1
fi
grep -qE "^  0x0badf00d +3$" "$work/stdout" || { echo "summary names no unknown hash: $(cat "$work/stdout")"; fail=1; }
grep -qF "calls with an error: 3" "$work/stdout" || { echo "summary counts no errors: $(cat "$work/stdout")"; fail=1; }
exit $fail
