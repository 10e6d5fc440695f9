#!/usr/bin/env python3
"""Writes every picture of the game into assets/ (run from anywhere).

    python3 tools/make_art.py            # regenerate all SVG art
    python3 tools/make_art.py --list     # also list files with their sizes

The output is deterministic: random scatter uses fixed seeds, so running the
script again reproduces the committed files byte for byte.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import art_avatars  # noqa: E402
import art_cards  # noqa: E402
import art_highlow  # noqa: E402
import art_rewards  # noqa: E402
import art_table  # noqa: E402
import art_tiles  # noqa: E402
import art_ui  # noqa: E402
from svgkit import check_subset  # noqa: E402


def main():
    root = os.path.normpath(os.path.join(HERE, "..", "assets"))
    files = []
    for module in (art_cards, art_table, art_ui, art_avatars, art_tiles, art_rewards, art_highlow):
        files += module.build(root)
    # re-read what was written: every file must stay inside the nanosvg subset
    for f in files:
        with open(f, encoding="ascii") as fh:
            check_subset(fh.read(), f)
    if "--list" in sys.argv:
        for f in sorted(files):
            with open(f, encoding="ascii") as fh:
                m = re.search(r'width="([\d.]+)" height="([\d.]+)"', fh.read())
            print("%-40s %sx%s" % (os.path.relpath(f, root), m.group(1), m.group(2)))
    print("wrote %d pictures under %s" % (len(files), os.path.relpath(root)))


if __name__ == "__main__":
    main()
