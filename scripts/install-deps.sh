#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need (the openssl
# tool makes the certificates of the TLS tests). Quick when everything is already there:
# apt-get runs only for what is missing. Needs root or sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  liblua5.3-dev lua5.3 lua-cjson lua-cjson-dev lua-lpeg lua-lpeg-dev
  lua-socket lua-socket-dev lua-zlib lua-zlib-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev nlohmann-json3-dev libstb-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev curl python3
  openssl
  libpng-dev libjpeg62-turbo-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
