#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: a Release build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer. MINDI_SKIP_SANITIZERS=1 skips the second pass.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh --test
tools/check_layers.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$jobs"
# The game itself, headless, end to end.
tools/smoke.sh build/test/mindi
if [ "${MINDI_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMINDI_SANITIZE=ON -DMINDI_BENCH=OFF
  cmake --build build/asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build/asan --output-on-failure -j "$jobs"
fi
echo "All tests passed."
