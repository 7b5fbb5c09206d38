#!/usr/bin/env bash
# Draws a scenario's pictures and compares their SHA-256 digests with its golden
# list, so that every build of the simulator, the sanitized one too, is held to
# the same bytes; with --update writes the list instead (make golden).
# Usage: picture_digests_test.sh SIM SCENARIO OUT_DIR GOLDEN_LIST [--update]
set -euo pipefail
sim=$1 scenario=$2 out=$3 golden=$4 update=${5:-}

rm -rf "$out"
"$sim" run "$scenario" --out "$out" --no-trace > /dev/null
digests=$(cd "$out" && find . -name '*.png' | sort | xargs sha256sum)

if [ "$update" = --update ]; then
  mkdir -p "$(dirname "$golden")"
  printf '%s\n' "$digests" > "$golden"
  exit 0
fi
if [ ! -f "$golden" ]; then
  echo "no golden digests $golden: make golden writes them"
  exit 1
fi
if [ "$digests" != "$(cat "$golden")" ]; then
  echo "the pictures of $(basename "$scenario") differ from $golden (< golden, > this build):"
  diff "$golden" <(printf '%s\n' "$digests") | head -n 20
  exit 1
fi
echo "$(printf '%s\n' "$digests" | wc -l) pictures as golden for $(basename "$scenario")"
