#!/usr/bin/env bash
# The Windows runner under wine going wrong after an earlier run has written
# DIR, as run_faults_test.sh does for the Linux host: each case must exit with
# its own status and one line on standard error saying what happened, leave DIR
# byte for byte as it was and nothing of its own beside it.
# Usage: wine_faults_test.sh WINE WINE_BIN LINUX_PLUGIN
set -uo pipefail
wine=$1 bin=$2 linux_plugin=$3
runner=$bin/halvenor-wine-run.exe
work=$(mktemp -d)
# A small filesystem of its own for the full disk.
disk=$work/disk
mkdir "$disk"
mount -t tmpfs -o size=16m tmpfs "$disk" || { echo "cannot mount a filesystem for the full disk"; exit 1; }
trap 'umount "$disk"; rm -rf "$work"' EXIT
out=$work/out
fail=0

printf '[run]\nframes = 40\n[[input]]\nkey = "F4"\nframe = 5\n' >"$work/good.toml"
# A plug-in whose import of user32 names a library that is nowhere.
sed 's/USER32\.dll/NOSUCH\.dll/' "$bin/halvenor.dll" >"$work/unbound.dll"
cmp -s "$bin/halvenor.dll" "$work/unbound.dll" && { echo "no import of USER32.dll to rename"; exit 1; }

# wine maps the Linux root to drive Z:.
run() { "$wine" "$runner" run "Z:$1" "${@:2}"; }

fingerprint() {
  (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z |
    xargs -0 -r sha256sum)
}

leftovers() { find "${out%/*}" -maxdepth 1 -name '.out.*' -printf '%f '; }

earlier() {
  rm -rf "$out" "${out%/*}"/.out.*
  run "$work/good.toml" --out "Z:$out" --picture-every 10 >/dev/null ||
    { echo "the earlier run failed"; exit 1; }
  fingerprint "$out" >"$work/before"
}

# name | status | message on the only line of standard error: a glob, where
# "?" stands for one character; no other message uses "*", "?" or "[".
expect_failure() {
  local name=$1 status=$2 message=$3 got=$4
  local lines
  lines=$(wc -l <"$work/stderr")
  if [[ $got -ne $status ]]; then echo "$name: exit status $got, not $status"; fail=1; fi
  if [[ $lines -ne 1 ]]; then echo "$name: $lines lines on standard error:"; head -5 "$work/stderr"; fail=1; fi
  # shellcheck disable=SC2053
  if [[ $(cat "$work/stderr") != *$message* ]]; then
    echo "$name: no \"$message\" in: $(head -c 300 "$work/stderr")"; fail=1
  fi
  if ! fingerprint "$out" | cmp -s - "$work/before"; then
    echo "$name: the earlier output changed:"
    fingerprint "$out" | diff "$work/before" - | head -5
    fail=1
  fi
  if [[ -n $(leftovers) ]]; then echo "$name: left $(leftovers)"; fail=1; fi
}

faulty() { echo "Z:$bin/faulty_plugin_$1.dll"; }
at_address='invalid memory access at 0x00000000'
# name | status | message | arguments after the scenario
cases=(
  "a crash in DllMain|3|crashed with exception 0xc0000005 ($at_address) while the plug-in loaded (DllMain); last native call: none|--plugin $(faulty CrashAtLoad)"
  "a crash in a frame|3|crashed with exception 0xc0000005 ($at_address) while the plug-in ran frame 2; last native call: GET_PLAYER_ID|--plugin $(faulty CrashInFrame)"
  "a stack overrun in a frame|3|crashed with exception 0xc00000fd (stack overflow at 0x????????) while the plug-in ran frame 2; last native call: GET_PLAYER_ID|--plugin $(faulty OverrunsStack)"
  "a stack overrun with no time limit|3|crashed with exception 0xc00000fd (stack overflow at 0x????????) while the plug-in ran frame 2; last native call: GET_PLAYER_ID|--plugin $(faulty OverrunsStack) --frame-timeout 0"
  "a thread that never waits|5|no return to the host within 0.5 s while the plug-in ran frame 2; last native call: GET_PLAYER_ID|--plugin $(faulty NeverWaits) --frame-timeout 0.5"
  "a plug-in that is no Windows DLL|2|cannot load plug-in Z:$linux_plugin: Bad EXE format for the file (error 193)|--plugin Z:$linux_plugin"
  "a plug-in whose library is missing|2|cannot load plug-in Z:$work/unbound.dll: Module not found (error 126)|--plugin Z:$work/unbound.dll"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name status message args <<<"$case"
  earlier
  # shellcheck disable=SC2086
  run "$work/good.toml" $args --out "Z:$out" >"$work/stdout" 2>"$work/stderr" </dev/null
  expect_failure "$name" "$status" "$message" $?
done

# A full disk: the earlier output and a filler leave too little room for the
# new run's trace or pictures.
out=$disk/out
for case in "the trace|--no-pictures --frames 2000|trace.jsonl.part'" "the pictures|--no-trace --picture-every 1|.png"; do
  IFS='|' read -r what args file <<<"$case"
  earlier
  rm -f "$disk/filler"
  room=$(df --output=avail -B1 "$disk" | tail -1)
  head -c $((room - 256 * 1024)) /dev/zero >"$disk/filler"
  # shellcheck disable=SC2086
  run "$work/good.toml" $args --out "Z:$out" >"$work/stdout" 2>"$work/stderr" </dev/null
  expect_failure "a full disk at $what" 2 "$file: No space left on device" $?
done
rm -f "$disk/filler"
out=$work/out

# A signal in the middle of a run with its trace and pictures: sent once the
# run is writing. wine turns SIGINT into a console Ctrl-C event.
for case in "INT|Ctrl-C" "TERM|SIGTERM" "HUP|SIGHUP"; do
  IFS='|' read -r signal words <<<"$case"
  earlier
  # Not through run(): $! must be the runner itself, not a subshell.
  "$wine" "$runner" run "Z:$work/good.toml" --out "Z:$out" --frames 100000000 \
    >"$work/stdout" 2>"$work/stderr" </dev/null &
  pid=$!
  for _ in $(seq 200); do [[ -n $(leftovers) ]] && break; sleep 0.05; done
  sleep 0.5
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  expect_failure "SIG$signal" $((128 + $(kill -l "$signal"))) "interrupted by $words" $status
done
exit $fail
