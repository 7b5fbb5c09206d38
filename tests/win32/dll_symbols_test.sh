#!/usr/bin/env bash
# The symbols kept for a release DLL: the DLL itself has none and names
# NAME.dll.debug beside it in a debug link, through which an address inside a
# plug-in function resolves to that function and its source file.
# Usage: dll_symbols_test.sh DLL
set -uo pipefail
dll=$(realpath "$1")
debug=$dll.debug
fail=0
[[ -f $debug ]] || { echo "no $debug beside the DLL"; exit 1; }
llvm-nm "$dll" 2>&1 | grep -q 'no symbols' || { echo "$dll keeps symbols of its own"; fail=1; }

# function as the symbolizer names it | its symbol | its source file
cases=(
  "DllMain|_DllMain@12|host/DllMain.cpp"
  "RunFrame|?RunFrame@@YAXXZ|host/RunFrame.cpp"
  "DrawAimReticle|?DrawAimReticle@@YAXXZ|overlay/AimReticle.cpp"
  "UpdateSwitch|?UpdateSwitch@@YAXXZ|switchcam/UpdateSwitch.cpp"
)
for case in "${cases[@]}"; do
  IFS='|' read -r function symbol file <<<"$case"
  start=$(llvm-nm "$debug" | awk -v symbol="$symbol" '$3 == symbol { print $1 }')
  if [[ -z $start ]]; then echo "$symbol: not in $debug"; fail=1; continue; fi
  # A few bytes in, as a crash address inside the function would be. The last
  # frame printed is the function itself, after any inlined into it there.
  address=$(printf '0x%x' $((0x$start + 3)))
  resolved=$(cd / && llvm-symbolizer --obj="$dll" "$address" | grep . | tail -2 | tr '\n' ' ')
  if [[ $resolved != "$function"* || $resolved != *" ./$file:"* ]]; then
    echo "$address in $symbol: resolved as \"$resolved\", not $function in $file"; fail=1
  fi
done
exit $fail
