#!/usr/bin/env bash
# Runs every fuzz target built in build/fuzz for SECONDS each, starting from its corpus in
# tests/fuzz/corpus/<target>/. New inputs go to a scratch folder, not into the tree; a finding
# (crash, leak, hang) is kept in build/fuzz/findings/ and fails the run.
# Usage: tools/fuzz.sh SECONDS [build/fuzz]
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
status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=tests/fuzz/corpus/$name
  mkdir -p "$scratch/$name"
  dirs=("$scratch/$name")
  [ -d "$corpus" ] && dirs+=("$corpus")
  if "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "${dirs[@]}" >"$scratch/$name.log" 2>&1; then
    runs=$(awk -F: '/stat::number_of_executed_units/ {gsub(/ /, "", $NF); print $NF}' "$scratch/$name.log")
    echo "fuzz: $name clean after ${runs:-?} runs in $seconds s"
  else
    echo "fuzz: $name FOUND A PROBLEM (kept in $findings/):"
    grep -E "ERROR|SUMMARY|Test unit written" "$scratch/$name.log" | head -n 8
    status=1
  fi
done
exit "$status"
