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
# With ccache (setup installs it) a second run compiles only what changed. Paths under the
# checkout are hashed relative to it, so a clone elsewhere finds the same entries.
cache=()
if command -v ccache >/dev/null; then
  cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release "${cache[@]}"
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$jobs"
# The game itself, headless, end to end.
tools/smoke.sh build/test/mindi
# Long play: nothing grows, nothing hangs, the saved game agrees with the log.
tools/soak.sh 300 build/test/mindi
if [ "${MINDI_SKIP_SANITIZERS:-0}" != "1" ]; then
  # One clang build under the sanitizers holds both the suite and every parser of outside data as
  # a libFuzzer target (the fuzzer's coverage is compiled into all of it): the game is compiled
  # once for both.
  CC=clang CXX=clang++ cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMINDI_SANITIZE=ON -DMINDI_FUZZ=ON -DMINDI_BENCH=OFF "${cache[@]}"
  cmake --build build/sanitize
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 MINDI_SOAK_NO_RSS=1 MINDI_SOAK_SECONDS_PER_GAME=2 tools/soak.sh 300 build/sanitize/mindi
  tools/fuzz.sh 5 build/sanitize
fi
echo "All tests passed."
