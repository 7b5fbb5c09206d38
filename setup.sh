#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need, and the
# npm packages of the browser tests (package-lock.json) into node_modules/.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail

native=(
  cmake make ninja-build g++ g++-multilib clang lld llvm clang-format
  libclang-rt-14-dev lib32asan8 lib32ubsan1 valgrind
  g++-mingw-w64-i686 wine libz-mingw-w64-dev
  libtomlplusplus-dev nlohmann-json3-dev libcli11-dev libstb-dev
  zstd zip unzip python3-jsonschema chromium-headless-shell
)
i386=(
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  libboost-context-dev:i386 wine32:i386 libzstd-dev:i386 libcpp-httplib-dev:i386
  zlib1g-dev:i386
)

# Node.js and npm run the browser tests; any node on the PATH will do.
command -v node >/dev/null && command -v npm >/dev/null || native+=(nodejs npm)

missing=()
for pkg in "${native[@]}" "${i386[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "setup: installing ${missing[*]}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The lock file as installed is kept beside the packages: a changed lock installs again.
cd "$(dirname "$0")"
if ! cmp -s package-lock.json node_modules/.installed-lock.json; then
  echo "setup: installing the npm packages of package-lock.json" >&2
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json node_modules/.installed-lock.json
fi
