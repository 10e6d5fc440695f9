"""Player avatars and the opponents of the city tables."""

import os

from svgkit import Svg, circle, ellipse, path
from art_people import portrait, SKIN, HAIR

AVATARS = [
    dict(skin=SKIN["tan"], hair="quiff", hair_col=HAIR["black"], shirt="#1fa39a", neck="round",
         bg="#3f6fe0"),
    dict(skin=SKIN["porcelain"], hair="long", hair_col=HAIR["auburn"], shirt="#8e44c8", neck="v",
         female=True, earrings=True, bg="#e4578f"),
    dict(skin=SKIN["deep"], hair="buzz", hair_col=HAIR["black"], beard=True, shirt="#f08a24",
         neck="collar", bg="#2fa866"),
    dict(skin=SKIN["olive"], hair="bun", hair_col=HAIR["black"], female=True, bindi=True,
         earrings=True, shirt="#d6243a", neck="kurta", trim="#f2c14e", bg="#e0a21b"),
    dict(skin=SKIN["wheat"], hair="short", hair_col=HAIR["grey"], glasses=True, moustache=True,
         beard_col=HAIR["grey"], shirt="#24345e", neck="blazer", tie="#c0392b", bg="#1e9bb0"),
    dict(skin=SKIN["ebony"], hair="afro", hair_col=HAIR["black"], female=True, earrings=True,
         shirt="#2eb872", neck="v", trim="#1b7a4a", bg="#7b4fd6"),
]

# (name, look): names become the seat labels at the city tables.
OPPONENTS = [
    ("Aarav", dict(skin=SKIN["brown"], hair="turban", cloth="#e8831e", beard=True, beard_col=HAIR["black"],
                   hair_col=HAIR["black"], shirt="#f4f0e6", neck="kurta", trim="#c9a227", bg="#c23b5a")),
    ("Priya", dict(skin=SKIN["tan"], hair="long", hair_col=HAIR["black"], female=True, bindi=True,
                   earrings=True, shirt="#c2185b", neck="saree", drape="#f2c14e", bg="#f0a830")),
    ("Omar", dict(skin=SKIN["olive"], hair="ghutra", hair_col=HAIR["black"], beard=True,
                  beard_col=HAIR["black"], shirt="#f7f7f2", neck="kurta", trim="#d8d8d0", bg="#2b8fd6")),
    ("Layla", dict(skin=SKIN["wheat"], hair="hijab", cloth="#2a9d8f", female=True, shirt="#264653",
                   neck="round", trim="#1d3540", bg="#e9c46a")),
    ("Oliver", dict(skin=SKIN["porcelain"], hair="short", hair_col=HAIR["ginger"], freckles=True,
                    shirt="#3d5a80", neck="collar", collar="#e8eef5", bg="#98c1d9")),
    ("Charlotte", dict(skin=SKIN["light"], hair="bob", hair_col=HAIR["blonde"], female=True,
                       earrings=True, necklace=True, shirt="#e76f51", neck="round", bg="#5e60ce")),
    ("Niran", dict(skin=SKIN["wheat"], hair="short", hair_col=HAIR["black"], shirt="#5a189a",
                   neck="collar", collar="#f1e6ff", bg="#f4a259")),
    ("Malee", dict(skin=SKIN["tan"], hair="ponytail", hair_col=HAIR["black"], female=True, flower=True,
                   tie="#ff5d8f", shirt="#f9c80e", neck="v", trim="#d89d00", bg="#43aa8b")),
    ("Liam", dict(skin=SKIN["tan"], hair="short", hair_col=HAIR["sandy"], stubble=True,
                  shirt="#2a9d8f", neck="round", bg="#f77f00")),
    ("Chloe", dict(skin=SKIN["light"], hair="wavy", hair_col=HAIR["blonde"], female=True, earrings=True,
                   shirt="#00a6fb", neck="v", trim="#0582ca", bg="#ff7aa2")),
    ("Marcus", dict(skin=SKIN["deep"], hair="bald", hair_col=HAIR["black"], goatee=True,
                    beard_col=HAIR["black"], shirt="#1b263b", neck="blazer", collar="#e0e1dd",
                    tie="#e09f3e", bg="#3a86ff")),
    ("Madison", dict(skin=SKIN["porcelain"], hair="wavy", hair_col=HAIR["brown"], female=True,
                     necklace=True, shirt="#ef476f", neck="round", bg="#06d6a0")),
]


def build_choose(root):
    # The dialog's big picture before a choice is made in this visit: a figure still to pick.
    d = Svg(128, 128, "choose")
    d.add(circle(64, 64, 62, fill="#4a2a78", stroke="#e2b04a", stroke_width=3))
    d.add(circle(64, 50, 21, fill="#8e6cc4"))
    d.add(path("M24 108 C30 80 98 80 104 108 A62 62 0 0 1 24 108 Z", fill="#8e6cc4"))
    d.add(ellipse(64, 64, 58, 58, fill="none", stroke="#ffffff", stroke_width=1, opacity=0.15))
    return d.save(os.path.join(root, "avatars", "avatar_choose.svg"))


def build(root):
    out = [build_choose(root)]
    for i, p in enumerate(AVATARS):
        d = Svg(128, 128, "av%d" % i)
        d.add(portrait(d, p))
        out.append(d.save(os.path.join(root, "avatars", "avatar_%d.svg" % i)))
    lines = []
    for i, (name, p) in enumerate(OPPONENTS):
        d = Svg(128, 128, "op%d" % i)
        d.add(portrait(d, p))
        fname = "opponent_%d.svg" % i
        out.append(d.save(os.path.join(root, "avatars", fname)))
        lines.append("%s\t%s\n" % (fname, name))
    with open(os.path.join(root, "avatars", "opponents.txt"), "w", encoding="ascii") as f:
        f.writelines(lines)
    return out
