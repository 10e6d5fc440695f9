#!/usr/bin/env bash
# Memory of the game in a real window (Xvfb) over VISITS trips from the lobby to the General
# table and back, the window resized between trips: RSS after the first trip and at the end.
# Usage: tools/measure_visits.sh [VISITS] [build/release/mindi]   (needs xdotool besides Xvfb)
set -euo pipefail
visits=${1:-10}
bin=${2:-build/release/mindi}
for tool in xvfb-run xdotool sqlite3; do command -v $tool >/dev/null || { echo "needs $tool"; exit 2; }; done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
# One trip takes 16 s of the script's time (the table opens 1 to 3 s after the tap); an advert
# shown on leaving the table is closed as it opens, or it would wait for a player and the trips
# would fall out of step.
{
  echo "wait 2"
  for _ in $(seq "$visits"); do
    printf 'tap Buttons/TableList/General\nwait 1\ntap Lobby/ChooseModeDialog/Panel/CutModeButton\nwait 8\n'
    printf 'back\nwait 2\ntap Table/QuitDialog/Panel/YesButton\nwait 5\n'
  done
  echo "wait 2"
  echo "quit"
} >"$tmp/visits.txt"
# Chips for every entry fee (250 a trip).
mkdir -p "$tmp/data"
sqlite3 "$tmp/data/mindi.sqlite3" "PRAGMA journal_mode=WAL; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;
  INSERT INTO kv VALUES ('chips', 1000000), ('Daimond', 10);" >/dev/null
xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
  visits=$2
  "$0" --data-dir "$1/data" --log "$1/log.txt" --quiet --seed 3 --ads close --script "$1/visits.txt" &
  pid=$!
  rss() { awk "/^VmRSS/ {print \$2}" /proc/$pid/status 2>/dev/null; }
  sizes=("1280 720" "1024 600" "1600 900" "800 450" "1366 768")
  start=$(date +%s)
  first="" last="" n=0
  while kill -0 $pid 2>/dev/null; do
    t=$(( $(date +%s) - start ))
    r=$(rss); [ -n "$r" ] && last=$r
    # After each trip (every 16 s from 2 s on): note the first, resize the window.
    trip=$(( (t - 2) / 16 ))
    if [ $t -ge 18 ] && [ $trip -gt $n ]; then
      n=$trip
      [ -z "$first" ] && first=$r
      win=$(xdotool search --pid $pid 2>/dev/null | head -n 1 || true)
      [ -n "$win" ] && xdotool windowsize $win ${sizes[$((n % 5))]} 2>/dev/null || true
    fi
    sleep 0.5
  done
  wait $pid || true
  echo "RSS after the first trip: $first KiB; after $visits trips and resizes: $last KiB; growth: $((last - first)) KiB"
  grep -c "loadTableStats" "$1/log.txt" | xargs echo "table visits in the log:"
  grep -i "no node to tap" "$1/log.txt" | head -n 3 || true
' "$bin" "$tmp" "$visits"
