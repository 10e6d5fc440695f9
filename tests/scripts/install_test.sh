#!/usr/bin/env bash
# `cmake --install` of a build into a temporary prefix puts the game, its assets, the desktop
# entry and the icon where a desktop looks for them, and the installed game, started away from
# the build tree, finds its assets and draws the table headless.
#     tests/scripts/install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"

[ -x "$prefix/bin/mindi" ] || fail "no bin/mindi"
[ -f "$prefix/share/mindi/assets/pictures.txt" ] || fail "no assets in share/mindi/assets"
[ -f "$prefix/share/mindi/assets/cards/four/suit_club.bmp" ] || fail "no four-colour cards among the assets"
! find "$prefix/share/mindi/assets" -name '*.svg' | grep -q . || fail "SVG source among the installed assets"
entry="$prefix/share/applications/mindi.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=mindi' "$entry" || fail "the desktop entry does not start mindi"
grep -qx 'Icon=mindi' "$entry" || fail "the desktop entry names another icon"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is not an application"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry"; fi
svg="$prefix/share/icons/hicolor/scalable/apps/mindi.svg"
png="$prefix/share/icons/hicolor/256x256/apps/mindi.png"
grep -q '<svg' "$svg" || fail "no SVG icon"
[ "$(png_size "$png")" = "256x256" ] || fail "the PNG icon is $(png_size "$png"), not 256x256"

# Away from the build tree and the source tree: only the installed layout can supply assets.
run=$prefix/run
mkdir -p "$run"
(cd "$run" && env -u MINDI_ASSETS "$prefix/bin/mindi" --headless --quiet --seed 3 --data-dir "$run/data" \
  --scene OnlineGame --log "$run/log.txt" --screenshot "$run/shot.png" --after 4)
[ "$(head -c 4 "$run/shot.png" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "no screenshot written"
[ "$(png_size "$run/shot.png")" = "1280x720" ] || fail "the screenshot is $(png_size "$run/shot.png")"
! grep -q "Picture missing\|No picture list" "$run/log.txt" || fail "the installed game misses pictures: $(grep -m3 'Picture missing\|No picture list' "$run/log.txt")"
echo "install test: installed into a temporary prefix, the game drew the table"
