#!/usr/bin/env bash
# The release package as a user unpacks it: the built DLLs, a README.txt with
# CRLF line endings naming the version, SHA256SUMS that check, and the symbols
# package with each DLL's debug file; packed twice, the same bytes.
# Usage: release_package_test.sh SOURCE_DIR BIN_DIR
set -uo pipefail
src=$1 bin=$2
packer=$src/cmake/release-package.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(head -n 1 "$src/VERSION")
name=halvenor-$version-win32
fail=0

"$packer" "$src" "$bin" "$work/dist" >/dev/null || { echo "the packer failed"; exit 1; }
for package in "$name" "$name-symbols"; do
  unzip -q "$work/dist/$package.zip" -d "$work/unpacked" || { echo "cannot unpack $package.zip"; exit 1; }
done

listing() { (cd "$1" && find . -type f | LC_ALL=C sort | tr '\n' ' '); }
expected_files=("$name|./README.txt ./SHA256SUMS ./halvenor-record.dll ./halvenor.dll "
  "$name-symbols|./halvenor-record.dll.debug ./halvenor.dll.debug ")
for case in "${expected_files[@]}"; do
  IFS='|' read -r package files <<<"$case"
  got=$(listing "$work/unpacked/$package")
  [[ $got == "$files" ]] || { echo "$package.zip holds $got, not $files"; fail=1; }
done

package=$work/unpacked/$name
(cd "$package" && sha256sum --quiet -c SHA256SUMS) || { echo "SHA256SUMS does not check"; fail=1; }
for dll in halvenor.dll halvenor-record.dll; do
  cmp "$package/$dll" "$bin/$dll" || fail=1
  cmp "$work/unpacked/$name-symbols/$dll.debug" "$bin/$dll.debug" || fail=1
done

readme=$package/README.txt
if grep -q $'[^\r]$' "$readme" || grep -q '^$' "$readme"; then echo "README.txt has a line without CRLF"; fail=1; fi
head -n 1 "$readme" | grep -qF "$version" || { echo "README.txt's first line has no $version"; fail=1; }
if grep -q '@' "$readme"; then echo "README.txt keeps a placeholder: $(grep '@' "$readme")"; fail=1; fi

"$packer" "$src" "$bin" "$work/again" >/dev/null || { echo "the packer failed the second time"; exit 1; }
for package in "$name" "$name-symbols"; do
  cmp "$work/dist/$package.zip" "$work/again/$package.zip" || fail=1
done

# A build folder without the DLL: refused in one line, no package written.
mkdir "$work/empty"
"$packer" "$src" "$work/empty" "$work/none" >/dev/null 2>"$work/stderr"
status=$?
[[ $status -eq 2 && $(wc -l <"$work/stderr") -eq 1 ]] ||
  { echo "a missing DLL: status $status, $(cat "$work/stderr")"; fail=1; }
[[ ! -e $work/none ]] || { echo "a missing DLL left $(ls "$work/none")"; fail=1; }
exit $fail
