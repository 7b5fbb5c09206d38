#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail

native=(
  cmake make ninja-build g++ g++-multilib clang lld llvm clang-format
  libclang-rt-14-dev lib32asan8 lib32ubsan1 valgrind
  g++-mingw-w64-i686 wine
  libtomlplusplus-dev nlohmann-json3-dev libcli11-dev libstb-dev
  zstd python3-jsonschema
)
i386=(
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  libboost-context-dev:i386 wine32:i386 libzstd-dev:i386
)

missing=()
for pkg in "${native[@]}" "${i386[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "setup: installing ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
