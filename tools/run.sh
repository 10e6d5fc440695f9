#!/usr/bin/env bash
# Sets up the machine, builds the game and its server (build/release/mindi-server) in Release and
# starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMINDI_TESTS=OFF -DMINDI_BENCH=OFF
cmake --build build/release --target mindi mindi-server
exec build/release/mindi "$@"
