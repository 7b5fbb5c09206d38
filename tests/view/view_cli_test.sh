#!/usr/bin/env bash
# halvenor-sim view's start and stop: a run folder it cannot serve is refused
# with exit status 2 and one line naming the file and the reason; a port it
# cannot have likewise; SIGINT and SIGTERM stop a serving viewer with status 0.
set -uo pipefail
sim=$1
plugin=$2
work=$(mktemp -d)
viewer=""
trap '[[ -n "$viewer" ]] && kill "$viewer" 2>/dev/null; rm -rf "$work"' EXIT
fail=0

printf '[run]\nframes = 3\n' >"$work/good.toml"
"$sim" run "$work/good.toml" --out "$work/good" --plugin "$plugin" --no-pictures >/dev/null
"$sim" run "$work/good.toml" --out "$work/no-trace" --plugin "$plugin" --no-trace >/dev/null
cp -r "$work/good" "$work/headless" && echo 'garbage' >"$work/headless/trace.jsonl"
cp -r "$work/good" "$work/garbled" && echo 'garbage' >>"$work/garbled/trace.jsonl"
# A kit without its settings; a folder with no kit at all, a replay's, is drawn from its trace.
cp -r "$work/good" "$work/no-kit" && rm "$work/no-kit/replay/run.json"
mkdir "$work/empty"
cp -r "$work/good" "$work/edited" && echo '# edited' >>"$work/edited/replay/scenario.toml"
cp -r "$work/good" "$work/fifo" && rm "$work/fifo/replay/run.json" && mkfifo "$work/fifo/replay/run.json"
# A kit as the Windows runner keeps it: a PE DLL as plugin.so, recorded as kept.
cp -r "$work/good" "$work/windows" && printf 'MZ\x90\x00 stands in for a DLL' >"$work/windows/replay/plugin.so"
kept() { printf '"%s":{"bytes":%d,"sha256":"%s"}' "$(basename "$1")" "$(stat -c %s "$1")" "$(sha256sum <"$1" | cut -d' ' -f1)"; }
printf '{"frames":3,"files":{%s,%s}}\n' "$(kept "$work/windows/replay/plugin.so")" \
  "$(kept "$work/windows/replay/scenario.toml")" >"$work/windows/replay/run.json"
# Lines that view used to serve and then fail on, and a trace cut at a line's end.
spoil() {
  cp -r "$work/good" "$work/$1"
  sed -i "2s/$2/$3/" "$work/$1/trace.jsonl"
}
spoil nan '"result":0}' '"result":NaN}'
spoil overlong '"name":"GET_PLAYER_ID"' '"name":"GET_PLAYER\xc0\xafID"'
spoil nul '"name":"GET_PLAYER_ID"' '"name":"GET_PLAYER\x00ID"'
spoil after '}$' '}\x00\x00'
deep=$(printf '%*s' 30000 '')
spoil deep '}$' ",\"x\":${deep// /[}${deep// /]}}"
cp -r "$work/good" "$work/cut" && head -n -1 "$work/good/trace.jsonl" >"$work/cut/trace.jsonl"

# Starts a viewer in the background; sets viewer (its pid) and port once it prints its address.
start_viewer() {
  "$sim" view "$@" >"$work/serving" 2>"$work/serving.err" &
  viewer=$!
  port=""
  for _ in $(seq 100); do
    port=$(grep -oE 'http://[0-9.]+:[0-9]+/' "$work/serving" | grep -oE '[0-9]+/$' | tr -d /)
    [[ -n "$port" ]] && return 0
    sleep 0.1
  done
  echo "viewer printed no address: $(cat "$work/serving" "$work/serving.err")"; fail=1
}

start_viewer "$work/good" --port 0
busy=$port

# name | expected message (a fixed string) | arguments
cases=(
  "missing folder|$work/none: no such run folder or trace file|view $work/none"
  "a file that is no trace|$work/good.toml:1: no trace header|view $work/good.toml"
  "a folder with nothing|$work/empty/trace.jsonl: missing: the run wrote no trace|view $work/empty"
  "a run without a trace|$work/no-trace/trace.jsonl: missing|view $work/no-trace"
  "a trace without its header|$work/headless/trace.jsonl:1: no trace header|view $work/headless"
  "a line that is no event|$work/garbled/trace.jsonl:$(($(wc -l <"$work/good/trace.jsonl") + 1)): not a trace event|view $work/garbled"
  "NaN|$work/nan/trace.jsonl:2: not a trace event: not JSON: not a JSON value (column 102)|view $work/nan"
  "overlong UTF-8|$work/overlong/trace.jsonl:2: not a trace event: not JSON: invalid UTF-8 in a string (column 47)|view $work/overlong"
  "a NUL in a string|$work/nul/trace.jsonl:2: not a trace event: not JSON: a control byte in a string|view $work/nul"
  "bytes after the JSON|$work/after/trace.jsonl:2: not a trace event: a byte after the line's JSON object (column 104)|view $work/after"
  "a line nested 30,000 deep|$work/deep/trace.jsonl:2: not a trace event: nested deeper than the 16 levels|view $work/deep"
  "a cut trace|$work/cut/trace.jsonl:$(($(wc -l <"$work/good/trace.jsonl") - 1)): the trace is cut: it ends inside its last frame, 2|view $work/cut"
  "a kit without its settings|$work/no-kit/replay/run.json: cannot read|view $work/no-kit"
  "an edited kit|$work/edited/replay/scenario.toml: changed since the run kept it|view $work/edited"
  "a FIFO as the settings|$work/fifo/replay/run.json: not a regular file but a FIFO|view $work/fifo"
  "a Windows runner's kit|$work/windows/replay/plugin.so: a Windows DLL, kept by a run of the Windows runner|view $work/windows"
  "second run at fault|$work/none: no such run folder or trace file|view $work/good $work/none"
  "port out of range|--port: Value 70000 not in range|view $work/good --port 70000"
  "port taken|cannot listen on 127.0.0.1:$busy: Address already in use|view $work/good --port $busy"
  "no run|RUN is required|view"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name message args <<<"$case"
  # shellcheck disable=SC2086
  timeout 20 "$sim" $args >"$work/stdout" 2>"$work/stderr" </dev/null
  status=$?
  lines=$(wc -l <"$work/stderr")
  if [[ $status -ne 2 ]]; then echo "$name: exit status $status, not 2"; fail=1; fi
  if [[ $lines -ne 1 ]]; then echo "$name: $lines lines on standard error:"; cat "$work/stderr"; fail=1; fi
  if ! grep -qF -- "$message" "$work/stderr"; then
    echo "$name: no \"$message\" in: $(cat "$work/stderr")"; fail=1
  fi
  if [[ -s "$work/stdout" ]]; then echo "$name: printed $(cat "$work/stdout")"; fail=1; fi
done

# Opens n connections to the viewer on $port that stop inside their request's head.
stall() {
  local fd
  for _ in $(seq "$1"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /api/runs HTTP/1.1\r\nHost: 127.0.0.1' >&"$fd"
  done
}

# The status of a request to the viewer on $port, which must come within three seconds.
status_of() {
  curl -s -o /dev/null -w '%{http_code}' --max-time 3 "$@"
}

# Hostile clients: more stalled ones than there are processors hold up no one
# else; a body is refused before it is sent; a run's number as long as a path
# may be, or longer, is no run.
stall 20
answer=$(status_of "http://127.0.0.1:$port/api/runs")
[[ "$answer" == 200 ]] || { echo "with 20 stalled clients, /api/runs answered $answer"; fail=1; }
exec {post}<>"/dev/tcp/127.0.0.1/$port"
printf 'POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nContent-Length: 300000000\r\n\r\n' "$port" >&"$post"
read -r -t 3 answer <&"$post"
[[ "$answer" == "HTTP/1.1 413 "* ]] || { echo "a body of 300 MB not sent: answered $answer"; fail=1; }
exec {post}>&-
for digits in 1000 8000; do
  answer=$(status_of "http://127.0.0.1:$port/api/runs/$(printf '1%.0s' $(seq $digits))/timeline")
  [[ "$answer" == 404 ]] || { echo "a run numbered with $digits digits: answered $answer"; fail=1; }
done

# Each stop signal ends the viewer at once, stalled clients or not.
for signal in INT TERM; do
  curl_ok=$(exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /api/runs HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$port" >&3 && head -1 <&3)
  [[ "$curl_ok" == *"200 OK"* ]] || { echo "viewer on $port answered: $curl_ok"; fail=1; }
  stall 5
  kill -s "$signal" "$viewer"
  for _ in $(seq 30); do kill -0 "$viewer" 2>/dev/null && sleep 0.1; done
  kill -0 "$viewer" 2>/dev/null && { echo "SIG$signal: still serving three seconds later"; fail=1; }
  wait "$viewer"
  status=$?
  viewer=""
  [[ $status -eq 0 ]] || { echo "SIG$signal: exit status $status, not 0"; fail=1; }
  [[ -s "$work/serving.err" ]] && { echo "SIG$signal: said $(cat "$work/serving.err")"; fail=1; }
  [[ $signal == INT ]] && start_viewer "$work/good" "$work/good" --port 0
done

# On any address but every one, only the names of that address are answered.
for host in 127.1 127.0.0.2; do
  start_viewer "$work/good" --host "$host" --port 0
  for asked in "evil.example:$port|404" "$host:$port|200"; do
    answer=$(status_of -H "Host: ${asked%|*}" "http://$host:$port/api/runs")
    [[ "$answer" == "${asked#*|}" ]] || { echo "--host $host, Host: ${asked%|*}: answered $answer"; fail=1; }
  done
  kill "$viewer" && wait "$viewer"
  viewer=""
done
exit $fail
