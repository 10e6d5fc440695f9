#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: a Release build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, a soak of 300 games a mode in both builds and
# a few seconds of each fuzz target. MINDI_SKIP_SANITIZERS=1 skips the sanitizer pass and fuzzing.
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
# Long play: nothing grows, nothing hangs, the saved game agrees with the log.
tools/soak.sh 300 build/test/mindi
if [ "${MINDI_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMINDI_SANITIZE=ON -DMINDI_BENCH=OFF
  cmake --build build/asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build/asan --output-on-failure -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 MINDI_SOAK_NO_RSS=1 MINDI_SOAK_SECONDS_PER_GAME=2 tools/soak.sh 300 build/asan/mindi
  # Every parser of outside data under libFuzzer (clang), a few seconds each.
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMINDI_FUZZ=ON \
    -DMINDI_TESTS=OFF -DMINDI_BENCH=OFF
  cmake --build build/fuzz --target mindi_fuzz_all
  tools/fuzz.sh 5 build/fuzz
fi
echo "All tests passed."
