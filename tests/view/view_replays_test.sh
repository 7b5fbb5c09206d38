#!/usr/bin/env bash
# The viewer's replays under a plug-in that never gives its thread back in
# frame 2: a picture whose client gives up is no longer replayed, the stuck
# replays block no other picture of the run nor any other route, requests past
# the queue's bound are refused at once, and SIGTERM ends the viewer and every
# replay process within a few seconds. The bounds are generous: these check
# that things end, not how fast.
set -uo pipefail
sim=$1
plugin=$2
stuck_plugin=$3
work=$(mktemp -d)
viewer=""
trap '[[ -n "$viewer" ]] && kill -KILL "$viewer" 2>/dev/null; rm -rf "$work"' EXIT
fail=0

printf '[run]\nframes = 3\n' >"$work/stuck.toml"
"$sim" run "$work/stuck.toml" --out "$work/stuck" --plugin "$plugin" --no-pictures >/dev/null
# The kit's plug-in swapped for the stuck one, recorded as kept.
cp "$stuck_plugin" "$work/stuck/replay/plugin.so"
kept() { printf '"%s":{"bytes":%d,"sha256":"%s"}' "$(basename "$1")" "$(stat -c %s "$1")" "$(sha256sum <"$1" | cut -d' ' -f1)"; }
printf '{"frames":3,"files":{%s,%s}}\n' "$(kept "$work/stuck/replay/plugin.so")" \
  "$(kept "$work/stuck/replay/scenario.toml")" >"$work/stuck/replay/run.json"

"$sim" view "$work/stuck" --port 0 >"$work/serving" 2>"$work/serving.err" &
viewer=$!
port=""
for _ in $(seq 100); do
  port=$(grep -oE 'http://127\.0\.0\.1:[0-9]+/' "$work/serving" | grep -oE '[0-9]+/$' | tr -d /)
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { echo "viewer printed no address: $(cat "$work/serving.err")"; exit 1; }
replays=$(pgrep -P "$viewer" | head -1)
[[ -n "$replays" ]] || { echo "the viewer started no replay process"; exit 1; }

# The processes of the viewer's replay process group: the replay process and its workers.
in_group() { ps -e -o pgid= | grep -cx " *$replays"; }
# Waits up to 10 s for in_group to count $1.
await_group() {
  for _ in $(seq 100); do [[ $(in_group) -eq $1 ]] && return 0; sleep 0.1; done
  echo "$2: $(in_group) replay processes, not $1"; fail=1
}
request() { printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$1" "$port"; }
# The status line of a request that must be answered within 10 s.
status_of() {
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" &&
    printf "GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n" "$2" "$1" >&3 &&
    head -1 <&3' _ "$port" "$1"
}

# Besides the workers the group may hold a process that runs ahead making checkpoints.
sleep 1
base=$(in_group)

# A client that gives up on frame 2: its worker ends.
exec 5<>"/dev/tcp/127.0.0.1/$port"
request /api/runs/0/frames/2/picture.png >&5
await_group $((base + 1)) "while frame 2 is replayed"
exec 5>&-
await_group "$base" "once its client has gone"

# A replay stuck in frame 2 blocks neither another picture nor another route.
exec 5<>"/dev/tcp/127.0.0.1/$port"
request /api/runs/0/frames/2/picture.png >&5
await_group $((base + 1)) "while frame 2 is replayed again"
answer=$(status_of /api/runs/0/frames/1/picture.png)
[[ "$answer" == *"200 OK"* ]] || { echo "frame 1 beside a stuck replay: $answer"; fail=1; }

# Past the replays running and waiting, a picture is refused at once; other routes still answer.
for descriptor in 6 7 8 9 10; do
  eval "exec $descriptor<>/dev/tcp/127.0.0.1/$port"
  request /api/runs/0/frames/2/picture.png >&"$descriptor"
done
await_group $((base + 3)) "with three stuck replays"
sleep 0.5
answer=$(status_of /api/runs/0/frames/2/picture.png)
[[ "$answer" == *" 503 "* ]] || { echo "a picture past the queue: $answer"; fail=1; }
answer=$(status_of /api/runs)
[[ "$answer" == *"200 OK"* ]] || { echo "/api/runs beside a full queue: $answer"; fail=1; }

# SIGTERM with every replay stuck: the viewer and all its replay processes end.
kill -TERM "$viewer"
for _ in $(seq 50); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$viewer" 2>/dev/null; then
  echo "the viewer still runs 5 s after SIGTERM"; fail=1
else
  wait "$viewer"
  status=$?
  viewer=""
  [[ $status -eq 0 ]] || { echo "SIGTERM: exit status $status, not 0"; fail=1; }
fi
await_group 0 "after SIGTERM"
exit $fail
