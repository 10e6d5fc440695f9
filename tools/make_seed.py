#!/usr/bin/env python3
"""Writes the reference server's seed: server/seed/profiles.tsv and one PNG portrait per profile.

    python3 tools/make_seed.py

The portraits are the table's people art (art_people.py) in seeded random looks, rasterised with
rsvg-convert (Debian package librsvg2-bin). The output is deterministic for a given rsvg-convert.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from svgkit import Svg  # noqa: E402
from art_people import portrait, SKIN, HAIR  # noqa: E402

SIZE = 128

WOMEN = [
    "Aanya", "Amara", "Ana", "Anika", "Asha", "Ayesha", "Beatriz", "Chen Jing", "Chiara", "Daniela",
    "Deepa", "Elif", "Emma", "Fatima", "Freya", "Gabriela", "Hana", "Ines", "Isla", "Jasmin",
    "Kavya", "Leila", "Lucía", "Maya", "Meera", "Mei", "Nadia", "Naledi", "Noor", "Olga",
    "Pooja", "Rania", "Rhea", "Sakura", "Sana", "Sofia", "Tanvi", "Wanjiru", "Yara", "Zoë",
    "Ishita", "Kiran", "Lakshmi", "Nisha", "Radhika", "Sunita", "Tara", "Ngozi", "Ivana", "Mariam",
]
MEN = [
    "Aarav", "Adil", "Ahmed", "Aleksei", "Amit", "Arjun", "Bilal", "Chidi", "Dev", "Diego",
    "Emeka", "Farhan", "Gaurav", "Hamza", "Hiroshi", "Ibrahim", "Ishaan", "Jomo", "Kabir", "Karan",
    "Kenji", "Luca", "Manoj", "Mateo", "Mohan", "Nikhil", "Omar", "Pedro", "Rahul", "Rajesh",
    "Ravi", "Rohan", "Samir", "Sanjay", "Tariq", "Thabo", "Tomás", "Vikram", "Wei", "Yusuf",
    "Zaid", "Anil", "Björn", "Cyrus", "Dmitri", "Éric", "Joon-ho", "Kwame", "Mihail", "Suresh",
]

WOMEN_HAIR = ["long", "wavy", "bob", "bun", "ponytail", "afro", "hijab"]
MEN_HAIR = ["short", "quiff", "buzz", "bald", "afro", "turban", "ghutra", "short", "quiff"]
NECKS = ["round", "v", "collar", "blazer", "kurta"]
COLOURS = ["#3f6fe0", "#e4578f", "#2fa866", "#e0a21b", "#1e9bb0", "#7b4fd6", "#c23b5a", "#f0a830",
           "#2b8fd6", "#e9c46a", "#98c1d9", "#5e60ce", "#f4a259", "#43aa8b", "#f77f00", "#ff7aa2",
           "#3a86ff", "#06d6a0", "#264653", "#ef476f", "#8e44c8", "#d6243a", "#1fa39a", "#f08a24"]


def look(rng, female):
    hair = rng.choice(WOMEN_HAIR if female else MEN_HAIR)
    p = dict(skin=rng.choice(list(SKIN.values())), hair=hair, hair_col=rng.choice(list(HAIR.values())[:7]),
             female=female, shirt=rng.choice(COLOURS), neck=rng.choice(NECKS + (["saree"] if female else [])),
             bg=rng.choice(COLOURS))
    if hair in ("turban", "hijab"):
        p["cloth"] = rng.choice(COLOURS)
    if female:
        p["earrings"] = rng.random() < 0.6
        p["bindi"] = rng.random() < 0.2
        p["necklace"] = rng.random() < 0.3
    else:
        facial = rng.choice([None, None, "beard", "moustache", "goatee", "stubble"])
        if facial:
            p[facial] = True
            p["beard_col"] = p["hair_col"]
    p["glasses"] = rng.random() < 0.15
    p["freckles"] = rng.random() < 0.08
    return p


def main():
    rsvg = shutil.which("rsvg-convert")
    if rsvg is None:
        sys.exit("rsvg-convert not found: apt-get install librsvg2-bin")
    root = os.path.normpath(os.path.join(HERE, "..", "server", "seed"))
    pictures = os.path.join(root, "pictures")
    os.makedirs(pictures, exist_ok=True)
    rng = random.Random(12)
    people = [(n, True) for n in WOMEN] + [(n, False) for n in MEN]
    rng.shuffle(people)
    rows = ["name\tpicture\n"]
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, female) in enumerate(people):
            d = Svg(SIZE, SIZE, "s%d" % i)
            d.add(portrait(d, look(rng, female), SIZE))
            svg = d.save(os.path.join(tmp, "p.svg"))
            fname = "profile_%03d.png" % i
            subprocess.run([rsvg, "-w", str(SIZE), "-h", str(SIZE), "-o", os.path.join(pictures, fname), svg],
                           check=True)
            rows.append("%s\tpictures/%s\n" % (name, fname))
    with open(os.path.join(root, "profiles.tsv"), "w", encoding="utf-8") as f:
        f.writelines(rows)
    print("wrote %d profiles under %s" % (len(people), os.path.relpath(root)))


if __name__ == "__main__":
    main()
