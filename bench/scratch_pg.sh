# Sourced by the load tools: a throwaway PostgreSQL on a free loopback port, as the tests use.
# Before sourcing, set tmp (the run's scratch folder). After:
#   start_scratch_pg OPTION...   starts it in $tmp/pg with these server options and sets $pg_url;
#                                returns 1 when no PostgreSQL is installed
#   stop_scratch_pg              stops it if it runs (safe in an EXIT trap)
pg_bin=""
as_pg=()

start_scratch_pg() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
  if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ]; then
    pg_bin=""
    return 1
  fi
  mkdir -p "$tmp/pg"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$tmp/pg"
    chmod 755 "$tmp"
    as_pg=(runuser -u postgres --)
  fi
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "${as_pg[@]}" "$pg_bin/initdb" -D "$tmp/pg/data" -A trust --no-sync -U postgres -E UTF8 >/dev/null
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$tmp/pg/data" -l "$tmp/pg/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $tmp/pg $*" start >/dev/null
  pg_url="postgresql://postgres@127.0.0.1:$port/postgres"
}

stop_scratch_pg() {
  if [ -n "$pg_bin" ] && [ -d "$tmp/pg/data" ]; then
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$tmp/pg/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}
