#!/usr/bin/env bash
# Packs a release from a win32 build: OUT_DIR/halvenor-VERSION-win32.zip with
# the DLLs, README.txt (CRLF) and SHA256SUMS, and halvenor-VERSION-win32-symbols.zip
# with each DLL's debug file. Every file gets one fixed time and mode, so the
# same DLLs give the same zips.
# Usage: release-package.sh SOURCE_DIR BIN_DIR OUT_DIR
set -euo pipefail
if [[ $# -ne 3 || $1 == --help ]]; then
  echo "usage: release-package.sh SOURCE_DIR BIN_DIR OUT_DIR" >&2
  [[ ${1:-} == --help ]] && exit 0
  exit 2
fi
src=$1 bin=$2 out=$3
# The DLLs users receive: those built by halvenor_release_dll
# (cmake/release-dll.cmake), each with its NAME.dll.debug beside it.
dlls=()
for debug in "$bin"/*.dll.debug; do
  [[ -f $debug ]] && dlls+=("$(basename "$debug" .debug)")
done
if [[ ${#dlls[@]} -eq 0 ]]; then
  echo "release-package.sh: no release DLL in $bin: build the win32 preset first" >&2
  exit 2
fi

version=$(head -n 1 "$src/VERSION")
name=halvenor-$version-win32
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name" "$stage/$name-symbols"
for dll in "${dlls[@]}"; do
  [[ -f $bin/$dll ]] || { echo "release-package.sh: no $bin/$dll beside its debug file" >&2; exit 2; }
  cp "$bin/$dll" "$stage/$name/"
  cp "$bin/$dll.debug" "$stage/$name-symbols/"
done
sed "s/@VERSION@/$version/g; s/\$/\r/" "$src/docs/release-readme.txt" >"$stage/$name/README.txt"
(cd "$stage/$name" && sha256sum "${dlls[@]}" README.txt >SHA256SUMS)

mkdir -p "$out"
out=$(realpath "$out")
for package in "$name" "$name-symbols"; do
  chmod 644 "$stage/$package"/*
  touch -d '1980-01-01 00:00:00 UTC' "$stage/$package"/*
  rm -f "$out/$package.zip"
  (cd "$stage" && find "$package" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D "$out/$package.zip" -@)
  echo "$out/$package.zip"
done
