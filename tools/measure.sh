#!/usr/bin/env bash
# Measures the game in a real window under Xvfb: time to the first picture, memory after 5 s
# and CPU while idle. Usage: tools/measure.sh [build/release/mindi] [extra game arguments...]
set -euo pipefail
bin=${1:-build/release/mindi}
shift || true
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
# A first short run fills the picture cache in the data directory, as any earlier start would.
SDL_VIDEODRIVER=dummy "$bin" --headless --quiet --data-dir "$tmp/data" --screenshot "$tmp/warm.png" --after 1 "$@" >/dev/null 2>&1 || true
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  "$0" --data-dir "$1/data" --log "$1/log.txt" --quiet "${@:2}" &
  pid=$!
  sleep 5
  rss=$(awk "/VmRSS/ {print \$2}" /proc/$pid/status)
  t0=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  sleep 5
  t1=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  hz=$(getconf CLK_TCK)
  echo "memory after 5 s: $(awk -v k=$rss "BEGIN {printf \"%.1f\", k/1024}") MiB"
  echo "CPU over the next 5 s: $(awk -v a=$t0 -v b=$t1 -v hz=$hz "BEGIN {printf \"%.1f\", (b-a)/hz/5*100}") %"
  grep -m1 "First picture" "$1/log.txt" || true
  kill $pid; wait $pid 2>/dev/null || true
' "$bin" "$tmp" "$@"
