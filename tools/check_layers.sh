#!/usr/bin/env bash
# The layers point down: a game folder never includes another game folder, the shared folders
# below them never include a game folder, and among the shared ones the arrows point down too.
# Only app/ (and tests) may know them all.
set -euo pipefail
cd "$(dirname "$0")/.."
games=(table lobby highlow rewards)
below=(platform presentation services ads state)
bad=0
check() {  # folder, forbidden folder
    local hits
    hits=$(grep -rn "#include \"$2/" "$1" 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "$1/ must not include $2/:"
        echo "$hits"
        bad=1
    fi
}
for g in "${games[@]}"; do
    for other in "${games[@]}"; do [ "$g" != "$other" ] && check "$g" "$other"; done
done
for b in "${below[@]}"; do
    for g in "${games[@]}"; do check "$b" "$g"; done
done
# state/ is the lowest shared layer above the engine; presentation/ sits under services/, which
# sits under ads/.
for up in presentation services ads; do check state "$up"; done
for up in services ads; do check presentation "$up"; done
check services ads
# The engine knows nothing above it.
for up in state presentation services ads; do check platform "$up"; done
[ $bad -eq 0 ] && echo "layers: ok"
exit $bad
