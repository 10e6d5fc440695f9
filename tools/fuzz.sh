#!/usr/bin/env bash
# Runs every fuzz target built in BUILD (build/fuzz unless given) for SECONDS each, as many at
# once as there are cores, starting from its corpus in tests/fuzz/corpus/<target>/. New inputs go
# to a scratch folder, not into the tree; a finding (crash, leak, hang) is kept in
# BUILD/findings/ and fails the run.
# Usage: tools/fuzz.sh SECONDS [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS [build dir]}
build=${2:-build/fuzz}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number above 0"; exit 2; }
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $build/fuzz (build with -DMINDI_FUZZ=ON)"; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings=$build/findings
mkdir -p "$findings"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# SDL keeps its error text per thread for the life of the process.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/fuzz/lsan.supp}
# fuzz_one TARGET: one target's run; its verdict goes to $scratch/<name>.result.
fuzz_one() {
  local target=$1 name
  name=$(basename "$target")
  local corpus=tests/fuzz/corpus/$name
  mkdir -p "$scratch/$name"
  local dirs=("$scratch/$name")
  [ -d "$corpus" ] && dirs+=("$corpus")
  if "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "${dirs[@]}" >"$scratch/$name.log" 2>&1; then
    local runs
    runs=$(awk -F: '/stat::number_of_executed_units/ {gsub(/ /, "", $NF); print $NF}' "$scratch/$name.log")
    echo "fuzz: $name clean after ${runs:-?} runs in $seconds s" >"$scratch/$name.result"
  else
    { echo "fuzz: $name FOUND A PROBLEM (kept in $findings/):"
      grep -E "ERROR|SUMMARY|Test unit written" "$scratch/$name.log" | head -n 8; } >"$scratch/$name.result"
  fi
}
# As many targets at once as there are cores (MINDI_FUZZ_JOBS to choose): each still gets its
# SECONDS of a core to itself.
jobs=${MINDI_FUZZ_JOBS:-$(nproc)}
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: MINDI_FUZZ_JOBS must be a whole number above 0"; exit 2; }
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait
status=0
for target in "${targets[@]}"; do
  result=$scratch/$(basename "$target").result
  if [ -f "$result" ]; then cat "$result"; else echo "fuzz: $(basename "$target") left no verdict"; status=1; fi
  grep -q "FOUND A PROBLEM" "$result" 2>/dev/null && status=1
done
exit "$status"
