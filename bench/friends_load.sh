#!/usr/bin/env bash
# Load on the friends' tables over loopback: bench/friends_load/main.cpp's N tables x 4 clients,
# each keeping an events request waiting and moving when its turn comes, from the source
# addresses 127.0.0.100 to 127.0.0.199. On SQLite, then on a throwaway PostgreSQL.
#
#   bench/friends_load.sh [BUILD_DIR] [TABLES] [SECONDS] [THINK_MS]   # build/test 2000 20 1000
#
# THINK_MS is how long each player takes to move once its turn comes (0: at once, which measures
# how many moves the server takes when every table presses it). Prints, per database, the moves
# and errors, the move-to-event latency (p50, p99), and the server's memory per table (resident
# set after the run minus before the tables, over TABLES).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
tables=${2:-2000}
seconds=${3:-20}
think=${4:-1000}
if [ ! -x "$build/mindi-server" ] || [ ! -x "$build/friends_load" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target mindi-server friends_load
fi
ulimit -n "$(ulimit -Hn)"
server="$build/mindi-server"
tmp=$(mktemp -d)
pid=""
source bench/scratch_pg.sh
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  stop_scratch_pg
  rm -rf "$tmp"
}
trap cleanup EXIT

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }

# run NAME DB: a server on DB, the load, the figures
run() {
  "$server" --db "$2" --port 0 --log /dev/null --max-connections $((tables * 4 + 2000)) >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  url=""
  for _ in $(seq 100); do
    url=$(sed -n 's/^listening on //p' "$tmp/out")
    [ -n "$url" ] && break
    sleep 0.1
  done
  [ -n "$url" ] || { echo "mindi-server did not start:" >&2; cat "$tmp/err" >&2; exit 1; }
  local before after
  before=$(rss)
  echo "== $1: $tables tables, $((tables * 4)) clients, ${seconds} s, think ${think} ms"
  "$build/friends_load" --url "$url" --tables "$tables" --seconds "$seconds" --think-ms "$think" \
    --from 127.0.0.100 --addresses 100 || echo "(the load tool reported errors)"
  after=$(rss)
  echo "server memory: ${before} KiB before, ${after} KiB after: $(( (after - before) / tables )) KiB per table"
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
}

echo "cores: $(nproc)   load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run "SQLite" "$tmp/load.db"

# Commits wait for the write-ahead log as in production (synchronous_commit on).
if ! start_scratch_pg -c max_connections=50; then
  echo "PostgreSQL: skipped, no initdb under /usr/lib/postgresql/*/bin"
  exit 0
fi
run "PostgreSQL" "$pg_url"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
