#!/usr/bin/env bash
# make bench-viewer: the viewer's benchmark on a trace of about 2 GB (the long
# aiming run of bench/long-aim.toml, plain and compressed), and the pictures of
# that 24,000-frame run. The runs are made once into build/linux32/bench-viewer/
# (about 2.2 GB) and kept there;
# last, the page itself in headless Chromium (bench/viewer-browser.mjs).
set -euo pipefail

bin=build/linux32/bin
runs=build/linux32/bench-viewer
mkdir -p "$runs"

make_run() {
  local out=$1
  shift
  # Made again when missing or made before kits recorded their files' hashes.
  if ! grep -qs sha256 "$out/replay/run.json"; then
    echo "bench-viewer: making $out" >&2
    "$bin/halvenor-sim" run "$@" --out "$out" --no-pictures >/dev/null
  fi
}
make_run "$runs/long-aim" bench/long-aim.toml
make_run "$runs/long-aim-zstd" bench/long-aim.toml --compress

# Read once so that every figure is of a trace in the page cache, as after indexing.
cat "$runs/long-aim/trace.jsonl" >/dev/null
"$bin/halvenor-view-bench" "$runs/long-aim" "$runs/long-aim-zstd" \
  --benchmark_out="$runs/results.json" --benchmark_out_format=json "$@"

# The page in headless Chromium: a frame switch and the tables' drawing on the
# demo's heaviest frames (278 events). The demo's run is made once too.
make_run "$runs/demo" scenarios/demo.toml
node bench/viewer-browser.mjs "$bin/halvenor-sim" "$runs/demo" "$runs/browser.json"
