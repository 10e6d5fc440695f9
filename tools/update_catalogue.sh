#!/usr/bin/env bash
# Makes assets/locale/mindi.pot from the texts the code passes to engine::tr / engine::trIn,
# and merges it into every translation (new texts arrive empty, to be translated).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | grep -v '^tests/' | sort |
  xgettext --from-code=UTF-8 -C --no-location --sort-output --keyword= --keyword=tr --keyword=trIn:1c,2 --keyword=trLater \
    --package-name=mindi -o assets/locale/mindi.pot -f -
for po in assets/locale/*.po; do
  msgmerge --quiet --update --backup=none --no-fuzzy-matching --sort-output "$po" assets/locale/mindi.pot
done
