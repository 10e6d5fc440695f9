#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the game and its server.
# --test adds what only the tests and benchmarks use (a PostgreSQL to test against, wrk).
set -euo pipefail
packages=(g++ cmake ninja-build ccache pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libpng-dev libjpeg-dev libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libtomlplusplus-dev libicu-dev fonts-dejavu-core fonts-noto-core gettext
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libmicrohttpd-dev libgnutls28-dev libpq-dev
  sqlite3 clang libclang-rt-14-dev libharfbuzz-bin)
if [ "${1:-}" = "--test" ]; then
  packages+=(postgresql wrk openssl)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
