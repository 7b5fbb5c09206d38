#!/usr/bin/env bash
# Runs that go wrong after an earlier run has written DIR: each must exit with
# its own status and one line on standard error saying what happened, leave
# DIR byte for byte as it was and nothing of its own beside it. Then runs that
# succeed over odd earlier outputs, and two runs into one DIR at once.
set -uo pipefail
sim=$1
plugin=$2
crash_at_load=$3
throw_at_load=$4
crash_in_frame=$5
throw_in_frame=$6
never_waits=$7
overruns_stack=$8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
fail=0

printf '[run]\nframes = 40\n[[input]]\nkey = "F4"\nframe = 5\n' >"$work/good.toml"
printf '[player]\nhealth = "full"\n' >"$work/bad.toml"
# Runs until it is stopped: no output to grow meanwhile.
endless=(run "$work/good.toml" --out "$out" --plugin "$plugin" --frames 100000000 --no-trace
  --no-pictures)

# Every path under the folder with its kind, and every file's bytes.
fingerprint() {
  (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z |
    xargs -0 -r sha256sum)
}

leftovers() { find "$work" -maxdepth 1 -name '.out.*' -printf '%f '; }

earlier() {
  rm -rf "$out" "$work"/.out.*
  "$sim" run "$work/good.toml" --out "$out" --plugin "$plugin" --picture-every 10 >/dev/null ||
    { echo "the earlier run failed"; exit 1; }
  fingerprint "$out" >"$work/before"
}

expect_kept() {
  local name=$1
  if ! fingerprint "$out" | cmp -s - "$work/before"; then
    echo "$name: the earlier output changed:"
    fingerprint "$out" | diff "$work/before" - | head -5
    fail=1
  fi
  if [[ -n $(leftovers) ]]; then echo "$name: left $(leftovers)"; fail=1; fi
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
  expect_kept "$name"
}

# name | status | message | arguments after "run"; a prefix "ulimit:N" limits file sizes to N KiB
cases=(
  "a bad scenario|2|$work/bad.toml:2:10: player.health: expected an integer|$work/bad.toml --plugin $plugin"
  "a plug-in that is missing|2|plug-in not found: $work/none.so|$work/good.toml --plugin $work/none.so"
  "a crash in DllMain|3|crashed with SIGSEGV (invalid memory access at 0x00000000) while the plug-in loaded (DllMain); last native call: none|$work/good.toml --plugin $crash_at_load"
  "an exception out of DllMain|4|uncaught exception std::runtime_error (\"the plug-in gave up\") while the plug-in loaded (DllMain); last native call: none|$work/good.toml --plugin $throw_at_load"
  "a crash in a frame|3|crashed with SIGSEGV (invalid memory access at 0x00000000) while the plug-in ran frame 2; last native call: GET_PLAYER_ID|$work/good.toml --plugin $crash_in_frame"
  "a stack overrun in a frame|3|crashed with SIGSEGV (stack overflow at 0x????????) while the plug-in ran frame 2; last native call: GET_PLAYER_ID|$work/good.toml --plugin $overruns_stack"
  "an exception in a frame|4|uncaught exception std::runtime_error (\"the plug-in gave up\") while the plug-in ran frame 2; last native call: GET_PLAYER_ID|$work/good.toml --plugin $throw_in_frame"
  "a thread that never waits|5|no return to the host within 0.5 s while the plug-in ran frame 2; last native call: GET_PLAYER_ID|$work/good.toml --plugin $never_waits --frame-timeout 0.5"
  "a full disk at the trace|2|File too large|ulimit:2048 $work/good.toml --plugin $plugin --no-pictures --frames 2000"
  "a full disk at the pictures|2|.png: File too large|ulimit:64 $work/good.toml --plugin $plugin --no-trace"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name status message args <<<"$case"
  limit=unlimited
  if [[ $args == ulimit:* ]]; then
    limit=${args%% *}
    limit=${limit#ulimit:}
    args=${args#* }
  fi
  earlier
  # shellcheck disable=SC2086
  (ulimit -f "$limit" && exec "$sim" run $args --out "$out") >"$work/stdout" 2>"$work/stderr" </dev/null
  expect_failure "$name" "$status" "$message" $?
done

# A signal in the middle of a run: sent once the run is writing.
for signal in INT TERM HUP; do
  earlier
  "$sim" "${endless[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null &
  pid=$!
  for _ in $(seq 100); do [[ -n $(leftovers) ]] && break; sleep 0.05; done
  sleep 0.2
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  expect_failure "SIG$signal" $((128 + $(kill -l "$signal"))) "interrupted by SIG$signal" $status
done

# A run stopped (SIGSTOP, a debugger) longer than the frame time limit has not
# been kept waiting by its plug-in: after SIGCONT it goes on until interrupted.
earlier
"$sim" "${endless[@]}" --frame-timeout 1 >"$work/stdout" 2>"$work/stderr" </dev/null &
pid=$!
for _ in $(seq 100); do [[ -n $(leftovers) ]] && break; sleep 0.05; done
kill -s STOP "$pid"
sleep 2.5
kill -s CONT "$pid"
sleep 0.5
kill -s INT "$pid"
wait "$pid"
status=$?
expect_failure "a stop longer than the frame time limit" 130 "interrupted by SIGINT" $status

# SIGKILL leaves the run's private folder; the next run into DIR clears it.
earlier
"$sim" "${endless[@]}" >/dev/null 2>&1 </dev/null &
pid=$!
for _ in $(seq 100); do [[ -n $(leftovers) ]] && break; sleep 0.05; done
kill -s KILL "$pid"
wait "$pid" 2>/dev/null
fingerprint "$out" | cmp -s - "$work/before" || { echo "SIGKILL: the earlier output changed"; fail=1; }
[[ -n $(leftovers) ]] || { echo "SIGKILL: no private folder beside DIR, so this tested nothing"; fail=1; }
if ! "$sim" run "$work/good.toml" --out "$out" --plugin "$plugin" --no-pictures >/dev/null 2>"$work/stderr"; then
  echo "the run after SIGKILL failed: $(cat "$work/stderr")"; fail=1
fi
[[ -z $(leftovers) ]] || { echo "the run after SIGKILL left $(leftovers)"; fail=1; }

# What no run writes, in DIR or in its folders, by name or by kind, is refused
# and left alone, a link never followed: one line names what was found.
# name | made in DIR over an earlier run's output | how the message names it
strangers=(
  "a note|echo mine >notes.txt|'notes.txt'"
  "a note named like a trace|echo mine >trace.notes.txt|'trace.notes.txt'"
  "a thesis in the kit|echo mine >replay/thesis.txt|'replay/thesis.txt'"
  "a folder named sheet.png|rm sheet.png && mkdir sheet.png && echo mine >sheet.png/a.jpg|'sheet.png' (a folder)"
  "a folder named timeline.png|rm timeline.png && mkdir timeline.png && echo mine >timeline.png/a|'timeline.png' (a folder)"
  "an album in frames|mkdir frames/album.png && echo mine >frames/album.png/1.png|'frames/album.png' (a folder)"
  "a file named frames|rm -r frames && echo mine >frames|'frames' (a file)"
  "a link at the old writer's trace|ln -s ../victim trace.jsonl.part|'trace.jsonl.part' (a symbolic link)"
  "a link at a picture|rm frames/00000.png && ln -s ../victim frames/00000.png|'frames/00000.png' (a symbolic link)"
)
for case in "${strangers[@]}"; do
  IFS='|' read -r name make named <<<"$case"
  earlier
  echo precious >"$work/victim"
  (cd "$out" && eval "$make")
  fingerprint "$out" >"$work/before"
  "$sim" run "$work/good.toml" --out "$out" --plugin "$plugin" --picture-every 10 >"$work/stdout" 2>"$work/stderr" </dev/null
  expect_failure "$name" 2 "the output folder '$out' holds $named, which no run writes" $?
  [[ $(cat "$work/victim") == precious ]] || { echo "$name: a planted link was written through"; fail=1; }
done

# What would keep the output from going in place at the end is refused before
# the run starts: a run that would go on for ever ends at once with status 2
# and one line, and leaves nothing beside DIR. The mounts are made in a mount
# namespace of the run's own. refused_at_start NAME MESSAGE DIR [LAUNCHER...]
refused_at_start() {
  local name=$1 message=$2 dir=$3
  shift 3
  "$@" timeout 60 "$sim" run "$work/good.toml" --out "$dir" --plugin "$plugin" --frames 100000000 \
    --no-trace --no-pictures >/dev/null 2>"$work/stderr" </dev/null
  local got=$?
  [[ $got -eq 2 ]] || { echo "$name: exit status $got, not 2 (124: not refused at start)"; fail=1; }
  [[ $(wc -l <"$work/stderr") -eq 1 && $(cat "$work/stderr") == *"$message"* ]] ||
    { echo "$name: standard error: $(head -c 300 "$work/stderr")"; fail=1; }
  [[ -z $(find "$(dirname "$dir")" -maxdepth 1 -name ".$(basename "$dir").*") ]] ||
    { echo "$name: left a private folder"; fail=1; }
}
if unshare -m --propagation private true 2>/dev/null; then
  mkdir -p "$work/mounted" "$work/readonly"
  refused_at_start "a mount point" \
    "the output folder '$work/mounted' is a mount point, which a run cannot replace" \
    "$work/mounted" unshare -m --propagation private sh -c 'mount -t tmpfs none "$0" && exec "$@"' \
    "$work/mounted"
  refused_at_start "a read-only parent" "cannot create a folder in '$work/readonly': Read-only file system" \
    "$work/readonly/out" unshare -m --propagation private \
    sh -c 'mount --bind "$0" "$0" && mount -o remount,ro,bind "$0" && exec "$@"' "$work/readonly"
else
  echo "the mount point cases are skipped: no mount namespace can be made here"
fi
longest=$(printf 'n%.0s' {1..232})
refused_at_start "a name too long for the private folder" \
  "the output folder '$work/${longest}m' has too long a name (233 bytes)" "$work/${longest}m"
"$sim" run "$work/good.toml" --out "$work/$longest" --plugin "$plugin" --no-pictures >/dev/null 2>"$work/stderr" ||
  { echo "the longest name refused: $(cat "$work/stderr")"; fail=1; }
rm -rf "${work:?}/$longest"

# Names are quoted in messages as the shell takes them back: one line, whatever they hold.
odd="$work/two"$'\n'"lines, it's"
mkdir "$odd" && echo mine >"$odd/notes.txt"
"$sim" run "$work/good.toml" --out "$odd" --plugin "$plugin" >/dev/null 2>"$work/stderr" </dev/null
status=$?
quoted=$(sed -n "s/^halvenor-sim: the output folder \(.*\) holds 'notes.txt', which no run writes.*/\1/p" "$work/stderr")
eval "back=$quoted"
[[ $status -eq 2 && $(wc -l <"$work/stderr") -eq 1 && $back == "$odd" ]] ||
  { echo "a name with a newline: status $status, standard error: $(cat "$work/stderr")"; fail=1; }
rm -rf "$odd"

# A run leaves nothing of the one before: not its pictures.
earlier
"$sim" run "$work/good.toml" --out "$out" --plugin "$plugin" --no-pictures >/dev/null
[[ $(ls -A "$out" | tr '\n' ' ') == "replay trace.jsonl " ]] || { echo "a --no-pictures run left: $(ls -A "$out" | tr '\n' ' ')"; fail=1; }

# A bare plug-in name is a file in the current folder, never one the library path finds.
(cd "$work" && LD_LIBRARY_PATH=$(dirname "$plugin") "$sim" run good.toml --out "$out" \
  --plugin "$(basename "$plugin")") >/dev/null 2>"$work/stderr"
status=$?
[[ $status -eq 2 ]] && grep -qF "plug-in not found: $(basename "$plugin")" "$work/stderr" ||
  { echo "a bare plug-in name: status $status, $(cat "$work/stderr")"; fail=1; }
(cd "$(dirname "$plugin")" && "$sim" run "$work/good.toml" --out "$out" --no-pictures \
  --plugin "$(basename "$plugin")") >/dev/null 2>"$work/stderr" ||
  { echo "a bare plug-in name in its own folder failed: $(cat "$work/stderr")"; fail=1; }

# Two runs into one DIR at once: each whole, and DIR ends up holding exactly one of them.
for frames in 30 50; do
  "$sim" run "$work/good.toml" --out "$work/alone$frames" --plugin "$plugin" --frames "$frames" \
    --picture-every 10 >/dev/null
  fingerprint "$work/alone$frames" >"$work/alone$frames.print"
done
for round in 1 2 3; do
  earlier
  pids=()
  for frames in 30 50; do
    "$sim" run "$work/good.toml" --out "$out" --plugin "$plugin" --frames "$frames" \
      --picture-every 10 >/dev/null 2>"$work/stderr$frames" &
    pids+=($!)
  done
  for i in 0 1; do
    wait "${pids[$i]}" || { echo "round $round: a run at once failed: $(cat "$work"/stderr*)"; fail=1; }
  done
  fingerprint "$out" >"$work/after"
  if ! cmp -s "$work/after" "$work/alone30.print" && ! cmp -s "$work/after" "$work/alone50.print"; then
    echo "round $round: DIR holds neither run's output:"
    diff "$work/alone50.print" "$work/after" | head -5
    fail=1
  fi
  [[ -z $(leftovers) ]] || { echo "round $round: left $(leftovers)"; fail=1; }
done
exit $fail
