#!/usr/bin/env bash
# CPU of the game left alone in a real X window (Xvfb, software renderer), per screen: the game
# is started at a scene, a short script taps its way to the screen in the first 2 s, then after
# 5 s more nobody touches it for 10 s, over which the CPU (every thread, % of one core) and the
# frames presented are taken. Interleaved runs, medians.
# Usage: tools/measure_idle.sh [path/to/mindi] [runs]      (default build/release/mindi, 3 runs)
# Needs xvfb and xauth (tools/setup-debian.sh installs them).
set -euo pipefail

# name | start scene | script lines (";" between them)
screens=(
  "lobby|TitleScene|"
  "lobby after a tap|TitleScene|wait 1;tap Background"
  "lobby, wheel open|TitleScene|wait 1;tap Buttons/BottomBar/SpinButton"
  "High-Low menu|HighLow|"
  "High-Low, a guess awaited|HighLow|wait 1;tap HighLow/Canvas/MainMenu/PlayButton"
  "scratch card|Sratch|"
)

if [ "${1:-}" = "--inside" ]; then
  bin=$2 tmp=$3 runs=$4
  export SDL_AUDIODRIVER=dummy
  unset SDL_VIDEODRIVER
  cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
  frames() {
    local had i=0
    had=$(grep -c "Frames presented" "$2") || had=0
    kill -USR1 "$1"
    while [ "$(grep -c "Frames presented" "$2" || true)" -le "$had" ] && [ $i -lt 300 ]; do sleep 0.01; i=$((i + 1)); done
    grep "Frames presented" "$2" | tail -1 | awk '{print $3}'
  }
  for run in $(seq 1 "$runs"); do
    for i in "${!screens[@]}"; do
      IFS='|' read -r name scene lines <<<"${screens[$i]}"
      data="$tmp/data$i"
      rm -rf "$data" "$tmp/log.txt"
      tr ';' '\n' <<<"$lines" >"$tmp/script.txt"
      "$bin" --data-dir "$data" --log "$tmp/log.txt" --quiet --scene "$scene" --script "$tmp/script.txt" >/dev/null 2>&1 &
      pid=$!
      sleep 7
      f0=$(frames "$pid" "$tmp/log.txt")
      a=$(cpu_ns "$pid")
      sleep 10
      b=$(cpu_ns "$pid")
      f1=$(frames "$pid" "$tmp/log.txt")
      grep -h "no node to tap" "$tmp/log.txt" >&2 || true
      awk -v i="$i" -v a="$a" -v b="$b" -v f0="$f0" -v f1="$f1" \
        'BEGIN {printf "%s %.2f %d\n", i, (b - a) / 1e9 / 10 * 100, f1 - f0}'
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
  done
  exit 0
fi

cd "$(dirname "$0")/.."
bin=${1:-build/release/mindi}
runs=${2:-3}
[ -x "$bin" ] || { echo "measure_idle: no game at $bin (build it first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
xvfb-run -a -s "-screen 0 1280x720x24" "$0" --inside "$(realpath "$bin")" "$tmp" "$runs" >"$tmp/raw.txt"

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
printf '%-28s %12s %14s   %s\n' "left alone 10 s ($runs runs)" "CPU (%)" "frames drawn" "(each run: CPU)"
for i in "${!screens[@]}"; do
  IFS='|' read -r name _ _ <<<"${screens[$i]}"
  cpu=$(awk -v i="$i" '$1 == i {print $2}' "$tmp/raw.txt")
  printf '%-28s %12s %14s   (%s)\n' "$name" "$(median <<<"$cpu")" \
    "$(awk -v i="$i" '$1 == i {print $3}' "$tmp/raw.txt" | median)" "$(echo $cpu)"
done
