#!/usr/bin/env bash
# Runs the built game headless: a screenshot of the start scene must come out as a PNG.
set -euo pipefail
bin=${1:-build/test/mindi}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" --headless --quiet --data-dir "$tmp/data" --seed 1 --screenshot "$tmp/shot.png" --after 2
head -c 8 "$tmp/shot.png" | od -An -c | grep -q "P   N   G" || { echo "smoke: no PNG written"; exit 1; }
echo "smoke: start scene rendered"
