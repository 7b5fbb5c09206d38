#!/usr/bin/env bash
# Runs a scenario twice, in the Linux substitute host and with the Windows
# plug-in under wine, and requires the two traces to match line for line and
# the two sets of pictures byte for byte.
# Usage: wine_trace_test.sh LINUX_SIM WINE WINE_RUNNER SCENARIO OUT_DIR
set -euo pipefail
linux_sim=$1 wine=$2 wine_runner=$3 scenario=$4 out=$5

rm -rf "$out"
mkdir -p "$out"
"$linux_sim" run "$scenario" --out "$out/linux32" > "$out/linux32.txt"
# wine maps the Linux root to drive Z:.
"$wine" "$wine_runner" run "Z:$scenario" --out "Z:$out/wine" > "$out/wine.txt"

if ! cmp -s "$out/linux32/trace.jsonl" "$out/wine/trace.jsonl"; then
  echo "the traces differ; first differences (< linux32, > wine):"
  diff "$out/linux32/trace.jsonl" "$out/wine/trace.jsonl" | head -n 20
  exit 1
fi
# Both open with the header line, so that a match says the format is the same too.
if ! head -n 1 "$out/wine/trace.jsonl" | grep -q '^{"event":"header","format":"halvenor-trace",'; then
  echo "the wine trace starts with no header: $(head -c 200 "$out/wine/trace.jsonl")"
  exit 1
fi

pictures() {
  (cd "$1" && find . -name '*.png' | sort)
}
if [ "$(pictures "$out/linux32")" != "$(pictures "$out/wine")" ]; then
  echo "the runs wrote different sets of pictures (< linux32, > wine):"
  diff <(pictures "$out/linux32") <(pictures "$out/wine") | head -n 20
  exit 1
fi
differing=()
while read -r picture; do
  cmp -s "$out/linux32/$picture" "$out/wine/$picture" || differing+=("$picture")
done < <(pictures "$out/linux32")
if [ ${#differing[@]} -gt 0 ]; then
  echo "${#differing[@]} pictures differ between linux32 and wine, first: ${differing[*]:0:5}"
  exit 1
fi
echo "$(wc -l < "$out/wine/trace.jsonl") trace lines and $(pictures "$out/wine" | wc -l)" \
  "pictures alike for $(basename "$scenario")"
