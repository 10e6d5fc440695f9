#!/usr/bin/env bash
# A screenshot of the table dealt with four-colour cards: a fresh data folder with the option
# stored, then the game headless at the table.
#     tools/four_colour_shot.sh [binary] [shot.png] [seconds at the table]
set -euo pipefail
bin=${1:-build/test/mindi}
shot=${2:-four_colour.png}
after=${3:-15}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 - "$data/mindi.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")
db.execute("INSERT OR REPLACE INTO kv (key, value) VALUES ('opt_four_colour', 1)")
db.commit()
PY
"$bin" --headless --quiet --seed 7 --data-dir "$data" --scene OnlineGame --screenshot "$shot" --after "$after"
echo "four-colour table: $shot"
