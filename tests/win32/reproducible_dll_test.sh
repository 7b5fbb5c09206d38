#!/usr/bin/env bash
# The release DLLs built again from a copy of the tree in another folder, into
# another build folder: each DLL and its debug file must be the same bytes as
# the build's own.
# Usage: reproducible_dll_test.sh SOURCE_DIR BIN_DIR
set -uo pipefail
src=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/another/checkout
mkdir -p "$copy"
tar -C "$src" --exclude=./.git --exclude=./build --exclude=./node_modules --exclude=./out \
  --exclude=./dist -cf - . | tar -C "$copy" -xf - || { echo "cannot copy $src"; exit 1; }
build=$work/elsewhere/build
if ! cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/win32.cmake" \
  -DCMAKE_BUILD_TYPE=Release >"$work/log" 2>&1 ||
  ! cmake --build "$build" >>"$work/log" 2>&1; then
  echo "the second build failed:"; tail -20 "$work/log"; exit 1
fi
fail=0
for dll in halvenor.dll halvenor-record.dll; do
  for file in "$dll" "$dll.debug"; do
    cmp "$bin/$file" "$build/bin/$file" || fail=1
  done
done
exit $fail
