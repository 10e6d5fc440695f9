"""Lobby table tiles: one card-like tile per table with a landmark skyline."""

import math
import os
import random

from svgkit import (Svg, g, rect, circle, ellipse, path, polygon, line, fmt, star_points, round_rect_path,
                    lighten, darken, mix)
import art_cards
import art_table

W, H = 300, 200
GOLD = "#e2b04a"
BAND_TOP = 148

# sky top, sky horizon, silhouette, accent
THEMES = {
    "general": ("#0d4a2a", "#2fae62", "#0a3a20", "#ffe27a"),
    "delhi": ("#b2391c", "#ffb347", "#5a1c0c", "#fff0b0"),
    "dubai": ("#0b5a6a", "#5fd4c8", "#07323c", "#ffe6a0"),
    "london": ("#5a1020", "#e06a5a", "#2a0810", "#ffd6a0"),
    "thailand": ("#4a1a6e", "#e07ad0", "#250a3a", "#ffd86b"),
    "sydney": ("#0f4c8a", "#7ec8f5", "#0a2c50", "#ffffff"),
    "newyork": ("#0c1240", "#4a5ab8", "#050822", "#ffd86b"),
}


def frame(d, theme, content):
    top, horizon, _, _ = theme
    out = [rect(3, 6, W - 6, H - 6, rx=18, fill="#000000", opacity=0.35)]
    out.append(rect(1, 1, W - 2, H - 4, rx=18, fill=d.lin([(0, "#fff4c0"), (0.4, "#e8b848"), (1, "#7d520c")])))
    out.append(rect(5, 5, W - 10, H - 12, rx=14, fill=d.lin([(0, top), (0.75, horizon), (1, lighten(horizon, 0.2))])))
    out += content
    band = "M5 %s H295 V179 A14 14 0 0 1 281 193 H19 A14 14 0 0 1 5 179 Z" % fmt(BAND_TOP)
    out.append(path(band, fill=d.lin([(0, darken(top, 0.55), 0.8), (1, darken(top, 0.75), 0.92)])))
    out.append(path("M5 %s H295" % fmt(BAND_TOP), stroke=GOLD, stroke_width=1.5, opacity=0.8))
    out.append(path("M19 5 H281 A14 14 0 0 1 295 19 V40 C200 26 100 26 5 40 V19 A14 14 0 0 1 19 5 Z",
                    fill="#ffffff", opacity=0.12))
    out.append(rect(5, 5, W - 10, H - 12, rx=14, fill="none", stroke="#5a3a08", stroke_width=1.2))
    return out


def sky_glow(d, x, y, r, colour, op=0.8):
    return circle(x, y, r, fill=d.rad([(0, colour, op), (0.35, colour, op * 0.6), (1, colour, 0)]))


def stars(rng, n, colour, y_max=90):
    out = []
    for _ in range(n):
        x, y = rng.uniform(22, 278), rng.uniform(14, y_max)
        out.append(circle(x, y, rng.uniform(0.6, 1.5), fill=colour, opacity=rng.uniform(0.4, 0.9)))
    return out


def ground(colour, y=140, wave=4):
    return path("M5 %s C60 %s 120 %s 170 %s C220 %s 260 %s 295 %s V150 H5 Z" % tuple(
        fmt(v) for v in (y, y - wave, y + wave, y, y - wave, y + wave, y)), fill=colour)


# ---------------------------------------------------------------- landmarks

def india_gate(c):
    body = ("M108 150 V74 H192 V150 H170 V112 A20 20 0 0 0 130 112 V150 Z")
    out = [path(body, fill=c)]
    out.append(rect(102, 66, 96, 9, fill=c))
    out.append(rect(112, 54, 76, 13, fill=c))
    out.append(rect(122, 46, 56, 9, fill=c))
    out.append(path("M138 46 C138 36 162 36 162 46 Z", fill=c))
    out.append(rect(147, 30, 6, 8, rx=1, fill=c))
    # carved lines catching the light
    lt = lighten(c, 0.25)
    out.append(path("M112 80 H188 M112 86 H130 M170 86 H188", stroke=lt, stroke_width=1, opacity=0.6))
    out.append(path("M116 94 V146 M184 94 V146", stroke=lt, stroke_width=1, opacity=0.5))
    # low hedges and lamp posts along Rajpath
    for x0, x1 in ((10, 100), (200, 290)):
        for x in range(x0, x1, 12):
            out.append(ellipse(x + 6, 145, 8, 5, fill=c))
    for x in (84, 216):
        out.append(rect(x - 1, 120, 2, 28, fill=c))
        out.append(circle(x, 119, 3, fill="#fff0b0", opacity=0.9))
    return out


def burj_khalifa(c, rng):
    out = []
    # low towers around
    for x, w, h in ((40, 22, 44), (64, 16, 62), (84, 20, 38), (196, 18, 56), (216, 26, 40), (246, 16, 66),
                    (264, 20, 34)):
        out.append(rect(x, 150 - h, w, h, fill=lighten(c, 0.12)))
        for wy in range(int(150 - h + 6), 146, 7):
            for wx in range(x + 3, x + w - 3, 5):
                if rng.random() < 0.35:
                    out.append(rect(wx, wy, 2, 3, fill="#ffe6a0", opacity=0.7))
    # the tower: stepped setbacks tapering to a spire
    steps = [(30, 150), (26, 128), (22, 108), (18, 90), (14, 74), (10, 60), (7, 48), (4.5, 38), (3, 30)]
    for i, (hw, y) in enumerate(steps):
        y_top = steps[i + 1][1] if i + 1 < len(steps) else 24
        shift = 1.2 if i % 2 else -1.2
        out.append(polygon([(150 - hw, y), (150 + hw, y), (150 + hw * 0.86 + (shift if i else 0), y_top),
                            (150 - hw * 0.86 + (shift if i else 0), y_top)], fill=c))
    out.append(path("M150 30 L150 6", stroke=c, stroke_width=2.2, stroke_linecap="round"))
    out.append(path("M148 146 L149.5 28", stroke=lighten(c, 0.35), stroke_width=1, opacity=0.6))
    return out


def big_ben(c):
    out = []
    # Palace of Westminster to the right
    out.append(rect(164, 104, 120, 46, fill=lighten(c, 0.1)))
    for x in range(168, 284, 12):
        out.append(polygon([(x, 104), (x + 4, 94), (x + 8, 104)], fill=lighten(c, 0.1)))
        out.append(rect(x + 2, 112, 4, 10, fill="#ffd6a0", opacity=0.45))
    out.append(rect(250, 74, 22, 32, fill=lighten(c, 0.1)))
    out.append(polygon([(248, 74), (261, 56), (274, 74)], fill=lighten(c, 0.1)))
    # the clock tower
    out.append(rect(134, 76, 30, 74, fill=c))
    out.append(rect(130, 52, 38, 28, fill=c))
    out.append(rect(134, 38, 30, 15, fill=c))
    out.append(polygon([(132, 38), (149, 8), (166, 38)], fill=c))
    out.append(path("M149 8 L149 2", stroke=c, stroke_width=1.6))
    out.append(circle(149, 66, 10.5, fill="#fff3c4"))
    out.append(circle(149, 66, 10.5, fill="none", stroke=darken(c, 0.2), stroke_width=1.4))
    out.append(path("M149 66 L149 59 M149 66 L154 68", stroke="#3a2a10", stroke_width=1.4, stroke_linecap="round"))
    for x in (138, 145, 152, 159):
        out.append(rect(x, 41, 3, 9, rx=1.5, fill="#ffd6a0", opacity=0.6))
    for x in (139, 147, 155):
        out.append(rect(x, 88, 3, 56, fill=lighten(c, 0.2), opacity=0.5))
    # a bus-red stripe of bridge in front
    out.append(rect(5, 140, 290, 10, fill=darken(c, 0.2)))
    for x in range(12, 290, 22):
        out.append(path("M%s 140 A11 8 0 0 1 %s 140" % (fmt(x), fmt(x + 22)), fill="none", stroke=lighten(c, 0.2),
                        stroke_width=1.2))
    return out


def thai_temple(c):
    out = []
    gold = "#f2c14e"
    # central prang (tapering tower) with rings
    out.append(path("M136 120 C138 92 142 70 146 46 C147 36 148 26 150 12 C152 26 153 36 154 46 "
                    "C158 70 162 92 164 120 Z", fill=c))
    for y, hw in ((104, 11), (88, 8.5), (72, 6.5), (58, 5), (46, 3.6)):
        out.append(rect(150 - hw - 1.5, y, 2 * hw + 3, 3, rx=1, fill=lighten(c, 0.2)))
    # side prangs
    for x in (100, 200):
        out.append(path("M%s 126 C%s 108 %s 90 %s 66 C%s 90 %s 108 %s 126 Z" % tuple(
            fmt(v) for v in (x - 11, x - 9, x - 4, x, x + 4, x + 9, x + 11)), fill=c))
    # pavilion with layered Thai roof and curled finials
    out.append(rect(96, 126, 108, 24, fill=c))
    for k, (y, hw) in enumerate(((126, 66), (114, 50), (103, 36))):
        out.append(path("M%s %s L%s %s L%s %s L%s %s Z" % tuple(fmt(v) for v in (
            150 - hw, y, 150 - hw * 0.55, y - 14, 150 + hw * 0.55, y - 14, 150 + hw, y)),
            fill=mix(c, "#7a1a1a", 0.35)))
        out.append(path("M%s %s C%s %s %s %s %s %s" % tuple(fmt(v) for v in (
            150 - hw, y, 150 - hw - 4, y - 2, 150 - hw - 6, y - 8, 150 - hw - 3, y - 11)),
            fill="none", stroke=gold, stroke_width=2, stroke_linecap="round"))
        out.append(path("M%s %s C%s %s %s %s %s %s" % tuple(fmt(v) for v in (
            150 + hw, y, 150 + hw + 4, y - 2, 150 + hw + 6, y - 8, 150 + hw + 3, y - 11)),
            fill="none", stroke=gold, stroke_width=2, stroke_linecap="round"))
        out.append(path("M%s %s H%s" % (fmt(150 - hw), fmt(y), fmt(150 + hw)), stroke=gold, stroke_width=1.4))
    for x in range(104, 200, 12):
        out.append(rect(x, 130, 4, 20, fill=gold, opacity=0.55))
    # palm trees
    for x, s in ((40, 1.0), (262, 0.9)):
        out.append(path("M%s 150 C%s 130 %s 112 %s 96" % (fmt(x), fmt(x + 2), fmt(x + 6 * s), fmt(x + 4 * s)),
                        fill="none", stroke=c, stroke_width=3.2 * s))
        for ang in (-150, -110, -70, -30, 10):
            a = math.radians(ang)
            tx, ty = x + 4 * s + 22 * s * math.cos(a), 96 + 14 * s * math.sin(a) + 6
            out.append(path("M%s 96 Q%s %s %s %s" % (fmt(x + 4 * s), fmt((x + 4 * s + tx) / 2), fmt(94 + (ty - 96) / 2 - 6),
                                                       fmt(tx), fmt(ty)),
                            fill="none", stroke=c, stroke_width=3 * s, stroke_linecap="round"))
    return out


def opera_house(c):
    out = []
    # harbour bridge far behind
    br = lighten(c, 0.22)
    out.append(path("M8 112 C40 62 100 62 132 112", fill="none", stroke=br, stroke_width=4))
    out.append(path("M8 112 H132", stroke=br, stroke_width=3))
    for x in range(20, 124, 10):
        out.append(path("M%s 112 V%s" % (fmt(x), fmt(112 - 40 * math.sin(math.pi * (x - 8) / 124.0))), stroke=br,
                        stroke_width=1))
    out.append(rect(12, 96, 8, 18, fill=br))
    out.append(rect(120, 96, 8, 18, fill=br))
    # podium
    out.append(path("M118 134 H292 V142 H112 Z", fill=c))
    # sails: white shells with shaded ribs
    shells = [
        (130, 134, 160, 68, 186, 134),
        (168, 134, 196, 78, 224, 134),
        (206, 134, 240, 58, 262, 134),
        (246, 134, 270, 86, 290, 134),
    ]
    for x0, y0, tx, ty, x1, y1 in shells:
        out.append(path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(fmt(v) for v in (
            x0, y0, x0 + 4, y0 - 30, tx - 10, ty + 10, tx, ty, tx + 6, ty + 24, x1 - 4, y1 - 16, x1, y1)),
            fill="#fdfaf2"))
        out.append(path("M%s %s C%s %s %s %s %s %s" % tuple(fmt(v) for v in (
            tx, ty, tx + 4, ty + 24, x1 - 12, y1 - 18, x1 - 6, y1)), fill="none", stroke="#b8c8d8", stroke_width=1.4))
        out.append(path("M%s %s C%s %s %s %s %s %s" % tuple(fmt(v) for v in (
            tx - 2, ty + 8, tx - 10, ty + 28, x0 + 14, y0 - 18, x0 + 12, y0)), fill="none", stroke="#d8e2ec",
            stroke_width=1))
    # water with ripples
    out.append(rect(5, 140, 290, 10, fill=darken(c, 0.1)))
    for k in range(7):
        x = 20 + k * 40
        out.append(path("M%s 145 h18" % fmt(x), stroke="#ffffff", stroke_width=1, opacity=0.35))
    return out


def liberty_skyline(c, rng):
    out = []
    sk = lighten(c, 0.15)
    x = 96
    for w, h in ((18, 60), (14, 84), (22, 52), (12, 100), (20, 70), (16, 116), (24, 64), (14, 90),
                 (20, 56), (16, 76), (22, 46), (14, 62)):
        if x + w > 292:
            break
        out.append(rect(x, 150 - h, w, h, fill=sk))
        for wy in range(int(150 - h + 5), 146, 6):
            for wx in range(x + 2, x + w - 2, 4):
                if rng.random() < 0.3:
                    out.append(rect(wx, wy, 1.8, 2.6, fill="#ffe6a0", opacity=0.75))
        x += w + 2
    # Empire-style spire on the tallest block
    out.append(path("M186 34 L190 20 L194 34 Z", fill=sk))
    out.append(path("M190 20 V10", stroke=sk, stroke_width=1.4))
    # Statue of Liberty on her pedestal
    st = c
    out.append(path("M40 150 L44 122 H80 L84 150 Z", fill=st))
    out.append(rect(48, 104, 28, 20, fill=st))
    out.append(rect(45, 100, 34, 5, fill=st))
    out.append(path("M52 100 C52 84 54 70 57 60 C58 56 60 52 62 50 C64 52 66 56 67 60 C70 70 72 84 72 100 Z",
                    fill=st))
    out.append(circle(62, 45, 5.4, fill=st))
    for k in range(7):
        a = math.radians(-160 + k * 23.3)
        out.append(path("M%s %s L%s %s" % (fmt(62 + 5 * math.cos(a)), fmt(45 + 5 * math.sin(a)),
                                          fmt(62 + 11 * math.cos(a)), fmt(45 + 11 * math.sin(a))),
                        stroke=st, stroke_width=1.6, stroke_linecap="round"))
    out.append(path("M66 56 C70 46 72 34 74 22", fill="none", stroke=st, stroke_width=4.5, stroke_linecap="round"))
    out.append(rect(71.5, 16, 6, 6, rx=1, fill=st))
    out.append(path("M74.5 16 C71 12 73 8 74.5 4 C76 8 78 12 74.5 16 Z", fill="#ffd86b"))
    out.append(circle(74.5, 11, 6, fill="#ffd86b", opacity=0.25))
    out.append(path("M55 74 L50 86 L57 88 Z", fill=st))
    # river
    out.append(rect(5, 142, 290, 8, fill=darken(c, 0.1)))
    return out


def card_table(d):
    out = []
    out.append(ellipse(150, 96, 120, 46, fill=d.lin([(0, "#8a4f22"), (1, "#4a230b")])))
    out.append(ellipse(150, 94, 108, 38, fill=d.erad([(0, "#3fb86a"), (1, "#176c37")], 150, 94, 108, 38)))
    out.append(ellipse(150, 94, 96, 31, fill="none", stroke="#bff0c8", stroke_width=1, opacity=0.3))
    # table legs hint and cards on the felt
    for rot, suit, x in ((-18, "spade", 128), (0, "heart", 150), (18, "diamond", 172)):
        col = art_cards.suit_colour(suit)
        out.append(g([rect(-13, -18, 26, 36, rx=3, fill="#fffdf6", stroke="#9a8f76", stroke_width=0.8),
                      g(art_cards._fill_all(art_cards.suit_shapes(suit), col),
                        transform="scale(0.3) translate(-32 -32)")],
                     transform="translate(%s 86) rotate(%d) scale(1 0.8)" % (fmt(x), rot)))
    for k, (x, y) in enumerate(((96, 100), (204, 102), (112, 112))):
        _, main, stripe, centre = art_table.CHIPS[(k * 3 + 1) % len(art_table.CHIPS)]
        out.append(g(art_table.chip_art(d, 0, 0, 30, main, stripe, centre),
                     transform="translate(%s %s) scale(0.34 0.24)" % (fmt(x), fmt(y))))
    return out


def build(root):
    files = []
    for name in ("general", "delhi", "dubai", "london", "thailand", "sydney", "newyork"):
        theme = THEMES[name]
        top, horizon, sil, accent = theme
        rng = random.Random(name)
        d = Svg(W, H, "t" + name[:4])
        content = []
        if name == "general":
            content += [sky_glow(d, 150, 80, 130, "#9dffb8", 0.35)]
            for suit, (x, y, s) in zip(("spade", "heart", "club", "diamond"),
                                       ((36, 36, 0.4), (262, 34, 0.4), (30, 118, 0.34), (268, 118, 0.34))):
                content.append(g(art_cards._fill_all(art_cards.suit_shapes(suit), "#ffffff"),
                                 transform="translate(%s %s) scale(%s) translate(-32 -32)" % (fmt(x), fmt(y), fmt(s)),
                                 opacity=0.18))
            content += card_table(d)
        elif name == "delhi":
            content += [sky_glow(d, 150, 120, 90, "#fff0a0", 0.9)]
            content += [ground(darken(sil, 0.1), 146, 3)]
            content += india_gate(sil)
        elif name == "dubai":
            content += stars(rng, 30, "#ffffff", 70)
            content += [sky_glow(d, 230, 40, 26, "#fff6d0", 0.9), circle(230, 40, 9, fill="#fffbe8")]
            content += [path("M5 140 C60 126 120 134 170 128 C220 122 260 132 295 126 V150 H5 Z",
                             fill=mix(sil, "#c8a060", 0.35))]
            content += burj_khalifa(sil, rng)
        elif name == "london":
            content += [sky_glow(d, 80, 92, 70, "#ffd6a0", 0.6)]
            content += big_ben(sil)
        elif name == "thailand":
            content += [sky_glow(d, 150, 100, 100, "#ffd86b", 0.55)]
            content += stars(rng, 14, "#ffffff", 60)
            content += [ground(darken(sil, 0.1), 146, 2)]
            content += thai_temple(sil)
        elif name == "sydney":
            content += [sky_glow(d, 70, 44, 34, "#ffffff", 0.9), circle(70, 44, 12, fill="#fffbe0")]
            for cx, cy in ((200, 30), (250, 46)):
                content.append(ellipse(cx, cy, 22, 7, fill="#ffffff", opacity=0.5))
                content.append(ellipse(cx + 8, cy - 4, 12, 6, fill="#ffffff", opacity=0.5))
            content += opera_house(sil)
        elif name == "newyork":
            content += stars(rng, 36, "#ffffff", 80)
            content += [sky_glow(d, 240, 36, 22, "#fff6d0", 0.8), circle(240, 36, 8, fill="#fffbe8")]
            content += liberty_skyline(sil, rng)
        d.add(frame(d, theme, content))
        files.append(d.save(os.path.join(root, "tables", "table_%s.svg" % name)))
    return files
