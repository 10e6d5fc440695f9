#!/usr/bin/env bash
# Plays the online way in against a local mindi-server: seeds a database, adds an account,
# writes the settings that point the game at the server, and runs the scripted walk
# (tests/scripts/online_walk.txt). Headless by default; --window shows it.
#   tools/online_walk.sh [--window] [BUILD_DIR]     (BUILD_DIR: build/test, as tools/test.sh builds it)
# Leaves online_table.txt (the seats as dumped) and two screenshots in the working directory.
set -euo pipefail
window=0
if [ "${1:-}" = "--window" ]; then window=1; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
tmp=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
"$build/mindi-server" --db "$tmp/db.sqlite" --import "$root/server/seed" >/dev/null
read -r _ _ _ token < <("$build/mindi-server" --db "$tmp/db.sqlite" --add-account "${MINDI_ACCOUNT:-Asha}" \
  --picture "$root/server/seed/pictures/profile_000.png")
"$build/mindi-server" --db "$tmp/db.sqlite" --port 0 >"$tmp/server.out" 2>"$tmp/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q "listening on" "$tmp/server.out" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$tmp/server.out")
[ -n "$url" ] || { echo "online_walk: the server did not start"; cat "$tmp/server.log"; exit 1; }
umask 077  # the settings hold the token
cat >"$tmp/settings.toml" <<TOML
[network]
game_server_url = "$url"
probe_url = "$url/health"
[social]
graph_endpoint = "$url/graph"
access_token = "$token"
TOML
mode=(--headless)
[ "$window" = 1 ] && mode=()
"$build/mindi" "${mode[@]}" --quiet --data-dir "$tmp/data" --settings "$tmp/settings.toml" \
  --log "$tmp/game.log" --script "$root/tests/scripts/online_walk.txt"
if grep -q -- "$token" "$tmp/game.log"; then echo "online_walk: the token reached the log"; exit 1; fi
grep -E '^Table/(YourBase|LeftPlayer|TopPlayer|RightPlayer)/Name ' online_table.txt
