#!/usr/bin/env bash
# Load test of mindi-server over 127.0.0.1 with wrk (-t4 -c64 -d10s --latency) and 100 000 generated
# profiles: getRandomPlayers on SQLite, the same on a throwaway PostgreSQL, and one picture.
#
#   bench/server_load.sh [BUILD_DIR]      # default build/test (relative or absolute); builds mindi-server when missing
#
# Prints requests per second, the 99th-percentile latency and any errors for each, and the core count;
# each getRandomPlayers figure also as a ratio to /health on the same server in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
if [ ! -x "$build/mindi-server" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target mindi-server
fi
command -v wrk >/dev/null || tools/setup-debian.sh --test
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

# serve DB: starts the server on a free port and sets $url
serve() {
  "$server" --db "$1" --port 0 --log "$tmp/requests.log" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 100); do
    url=$(sed -n 's/^listening on //p' "$tmp/out")
    [ -n "$url" ] && return 0
    sleep 0.1
  done
  echo "mindi-server did not start:" >&2
  cat "$tmp/err" >&2
  exit 1
}

stop() {
  kill -TERM "$pid"
  wait "$pid"
  pid=""
}

# load NAME URL: one wrk run, one result line; sets $rps
load() {
  wrk -t4 -c64 -d10s --latency "$2" >"$tmp/wrk.txt"
  local p99 errors
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$tmp/wrk.txt")
  p99=$(awk '$1 == "99%" {print $2}' "$tmp/wrk.txt")
  errors=$(awk '/Non-2xx or 3xx responses:/ {n += $NF} /Socket errors:/ {gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' "$tmp/wrk.txt")
  printf "%-34s %12s req/s   p99 %9s   errors %s\n" "$1" "$rps" "$p99" "$errors"
}

profiles=100000
echo "cores: $(nproc)   profiles: $profiles   wrk -t4 -c64 -d10s   load average: $(cut -d' ' -f1-3 /proc/loadavg)"

"$server" --db "$tmp/bench.db" --import server/seed --generate $profiles 2>/dev/null
serve "$tmp/bench.db"
load "getRandomPlayers, SQLite" "$url/webserver/Trevu_Server.php?command=getRandomPlayers&id=42"
players=$rps
picture=$(curl -s "$url/webserver/Trevu_Server.php?command=getPlayer&id=1" | sed -n 's/.*"avatarUrl":"\([^"]*\)".*/\1/p')
load "picture (/pictures/<sha256>.png)" "$picture"
# What the HTTP side alone gives on this machine now: the ceiling for the two above.
load "/health (no database)" "$url/health"
echo "getRandomPlayers / health, SQLite: $(awk -v a="$players" -v b="$rps" 'BEGIN {printf "%.2f", a / b}')"
stop

if ! start_scratch_pg -c fsync=off -c synchronous_commit=off; then
  echo "getRandomPlayers, PostgreSQL: skipped, no initdb under /usr/lib/postgresql/*/bin"
  exit 0
fi
db="$pg_url"
"$server" --db "$db" --import server/seed --generate $profiles 2>/dev/null
serve "$db"
load "getRandomPlayers, PostgreSQL" "$url/webserver/Trevu_Server.php?command=getRandomPlayers&id=42"
players=$rps
load "/health (no database)" "$url/health"
echo "getRandomPlayers / health, PostgreSQL: $(awk -v a="$players" -v b="$rps" 'BEGIN {printf "%.2f", a / b}')"
stop
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
