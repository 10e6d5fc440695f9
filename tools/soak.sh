#!/usr/bin/env bash
# Long autoplay at the table, headless: GAMES games in each mode (cut, hide), a few shorter runs
# with other seeds, and (where a tmpfs can be mounted) a run on a 1 MB disk; GAMES games of
# High-Low. Prints games per second and memory (RSS) after 200 games and at the end of each run;
# beside them, 30 runs of each game killed with SIGKILL at random moments, each restarted on the
# same saved game. Fails on a hang,
# a non-zero exit status, memory at the end more than 2 MiB above memory after 200 games, or a
# store that disagrees with the last save in the log (after a kill that fell inside a save,
# the save before it is what the store may hold).
#
# Usage: tools/soak.sh GAMES [path/to/mindi]
#   MINDI_SOAK_NO_RSS=1        skip the memory bound (sanitizer builds keep freed memory)
#   MINDI_SOAK_SECONDS_PER_GAME  time allowed per game before a run counts as hung (default 0.2)
set -euo pipefail
games=${1:?usage: tools/soak.sh GAMES [path/to/mindi]}
bin=${2:-build/test/mindi}
[[ "$games" =~ ^[1-9][0-9]*$ ]] || { echo "soak: GAMES must be a whole number above 0"; exit 2; }
[ -x "$bin" ] || { echo "soak: no game at $bin"; exit 2; }
command -v sqlite3 >/dev/null || { echo "soak: needs the sqlite3 command (tools/setup-debian.sh)"; exit 2; }
per_game=${MINDI_SOAK_SECONDS_PER_GAME:-0.2}
bound_kib=2048
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
small=""
cleanup() {
  [ -n "$small" ] && umount "$small" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# run NAME MODE SEED GAMES DATA_DIR: one run, watched; writes its result to $tmp/NAME.result.
run() {
  local name=$1 mode=$2 seed=$3 n=$4 data=$5
  local log=$tmp/$name.log
  local limit
  limit=$(awk -v n="$n" -v p="$per_game" 'BEGIN {printf "%d", 30 + n * p}')
  local start=$SECONDS
  local t0
  t0=$(date +%s.%N)
  "$bin" --headless --quiet --seed "$seed" --data-dir "$data" --log "$log" --scene OnlineGame --table 0 \
    --mode "$mode" --autoplay --quit-after-games "$n" &
  local pid=$! rss200="" rss_end="" hung=0 r
  while kill -0 "$pid" 2>/dev/null; do
    r=$(rss_kib "$pid")
    [ -n "$r" ] && rss_end=$r
    if [ -z "$rss200" ]; then
      local saves
      saves=$(grep -c '^saveTableStats' "$log" 2>/dev/null || true)
      [ "${saves:-0}" -gt 200 ] && rss200=$r
    fi
    if [ $((SECONDS - start)) -gt "$limit" ]; then
      hung=1
      kill -9 "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  local seconds
  seconds=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
  local fail=""
  [ "$hung" = 1 ] && fail="hung (no end after ${limit} s)"
  [ -z "$fail" ] && [ "$status" != 0 ] && fail="exit status $status"
  local played
  played=$(grep -c '^showScoreCard' "$log" 2>/dev/null || true)
  played=${played:-0}
  if [ -z "$fail" ]; then
    local last stored
    last=$(grep '^saveTableStats' "$log" | tail -n 1 | sed 's/^saveTableStats: //')
    stored=$(sqlite3 "file:$data/mindi.sqlite3?mode=ro" "$stats_sql" 2>&1 || true)
    [ "$last" = "$stored" ] || fail="store ($stored) disagrees with the last save in the log ($last)"
  fi
  if [ -z "$fail" ] && [ "${MINDI_SOAK_NO_RSS:-0}" != 1 ] && [ -n "$rss200" ] && [ -n "$rss_end" ] &&
    [ $((rss_end - rss200)) -gt "$bound_kib" ]; then
    fail="memory grew from $rss200 KiB after 200 games to $rss_end KiB"
  fi
  local rate
  rate=$(awk -v g="$played" -v s="$seconds" 'BEGIN {printf "%.1f", (s > 0 ? g / s : 0)}')
  printf '%-12s %-4s seed %-3s %6s games in %7s s = %6s games/s, RSS after 200: %6s KiB, at the end: %6s KiB%s\n' \
    "$name" "$mode" "$seed" "$played" "$seconds" "$rate" "${rss200:--}" "${rss_end:--}" \
    "${fail:+  FAIL: $fail}" >"$tmp/$name.result"
}

stats_sql="SELECT 'chips: ' || (SELECT value FROM kv WHERE key='chips') || ', totalwins: ' || (SELECT value FROM kv WHERE key='totalwins') || ', streak: ' || (SELECT value FROM kv WHERE key='streak')"

# High-Low's save: the chips and diamonds it writes (absent reads as 0, as the game reads it).
hl_sql="SELECT 'chips: ' || ifnull((SELECT value FROM kv WHERE key='chips'), 0) || ', Daimond: ' || ifnull((SELECT value FROM kv WHERE key='Daimond'), 0)"

# seed_highlow DATA_DIR: a saved game with diamonds for every High-Low game of the soak.
seed_highlow() {
  mkdir -p "$1"
  sqlite3 "$1/mindi.sqlite3" "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;
    INSERT OR REPLACE INTO kv VALUES ('Daimond', 100000000), ('chips', 0);"
}

# hl_run NAME SEED GAMES DATA_DIR: High-Low autoplayed; the store must hold the last logged save.
hl_run() {
  local name=$1 seed=$2 n=$3 data=$4 log=$tmp/$1.log fail="" status=0
  local limit
  limit=$(awk -v n="$n" -v p="$per_game" 'BEGIN {printf "%d", 30 + n * p}')
  seed_highlow "$data"
  local t0
  t0=$(date +%s.%N)
  timeout -s KILL "$limit" "$bin" --headless --quiet --seed "$seed" --data-dir "$data" --log "$log" --scene HighLow \
    --autoplay --quit-after-games "$n" || status=$?
  local seconds played last stored
  seconds=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
  played=$(grep -c '^HighLow game over:' "$log" 2>/dev/null || true)
  [ "$status" = 137 ] && fail="hung (no end after ${limit} s)"
  [ -z "$fail" ] && [ "$status" != 0 ] && fail="exit status $status"
  if [ -z "$fail" ]; then
    last=$(grep '^saveHighLow' "$log" | tail -n 1 | sed 's/^saveHighLow: //')
    stored=$(sqlite3 "file:$data/mindi.sqlite3?mode=ro" "$hl_sql" 2>&1 || true)
    [ "$last" = "$stored" ] || fail="store ($stored) disagrees with the last save in the log ($last)"
  fi
  printf '%-12s      seed %-3s %6s games in %7s s = %6s games/s%s\n' "$name" "$seed" "${played:-0}" "$seconds" \
    "$(awk -v g="${played:-0}" -v s="$seconds" 'BEGIN {printf "%.1f", (s > 0 ? g / s : 0)}')" \
    "${fail:+  FAIL: $fail}" >"$tmp/$name.result"
}

# kills NAME COUNT HEAD SQL ARGS...: the game started with ARGS and killed at random moments;
# the store must hold the last save logged with HEAD (SQL reads the same values from the store).
kills() {
  local name=$1 count=$2 head=$3 sql=$4
  shift 4
  local data=$tmp/killed-$name expected="" previous="" exact=0 inside=0 unsaved=0 fail=""
  [ "$name" = highlow ] && seed_highlow "$data"
  local i
  for i in $(seq "$count"); do
    local log=$tmp/kill-$name-$i.log delay
    delay=$(awk -v s="$i" 'BEGIN {srand(s * 7919); printf "%.2f", 0.3 + rand() * 2.5}')
    "$bin" --headless --quiet --seed "$((100 + i))" --data-dir "$data" --log "$log" "$@" --autoplay \
      --quit-after-games 1000000 &
    local pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local saves
    saves=$(grep "^$head: " "$log" 2>/dev/null | sed "s/^$head: //" || true)
    if [ -n "$saves" ]; then
      previous=$(printf '%s\n' "$saves" | tail -n 2 | head -n 1)
      [ "$(printf '%s\n' "$saves" | wc -l)" -lt 2 ] && previous=$expected
      expected=$(printf '%s\n' "$saves" | tail -n 1)
    fi
    [ -n "$saves" ] || unsaved=$((unsaved + 1))
    [ -z "$expected" ] && continue
    local stored
    stored=$(sqlite3 "file:$data/mindi.sqlite3?mode=ro" "$sql" 2>&1 || true)
    if [ "$stored" = "$expected" ]; then
      exact=$((exact + 1))
    elif [ "$stored" = "$previous" ]; then
      expected=$previous  # the kill fell inside the last save: it never happened
      inside=$((inside + 1))
    else
      fail="after kill $i the store holds ($stored), the log's last save is ($expected)"
      break
    fi
  done
  # A kill before a run's first save (a slow start on a busy machine) checks the save before it.
  printf 'kill-9 %-8s %2s kills at random moments: store equal to the last logged save %s times, killed inside it %s, before any save of its run %s%s\n' \
    "$name" "$count" "$exact" "$inside" "$unsaved" "${fail:+  FAIL: $fail}" >"$tmp/kill-$name.result"
}

short=$((games < 100 ? games : 100))
kills table 30 saveTableStats "$stats_sql" --scene OnlineGame --table 0 --mode cut &
kills highlow 30 saveHighLow "$hl_sql" --scene HighLow &
hl_run highlow 6 "$games" "$tmp/highlow" &
run long-cut cut 1 "$games" "$tmp/long-cut" &
run long-hide hide 2 "$games" "$tmp/long-hide" &
run seed3-cut cut 3 "$short" "$tmp/seed3" &
run seed4-hide hide 4 "$short" "$tmp/seed4" &
# A small disk: the store must never fill it by itself.
if [ "$(id -u)" = 0 ] && mkdir -p "$tmp/small" && mount -t tmpfs -o size=1m tmpfs "$tmp/small" 2>/dev/null; then
  small=$tmp/small
  run small-disk cut 5 $((games < 2000 ? games : 2000)) "$small/data" &
else
  echo "soak: no 1 MB disk here (needs root and tmpfs); that run is left out"
fi
wait

status=0
for f in "$tmp"/*.result; do
  cat "$f"
  grep -q "FAIL:" "$f" && status=1
done
[ "$status" = 0 ] && echo "soak: all runs passed" || echo "soak: FAILED"
exit "$status"
