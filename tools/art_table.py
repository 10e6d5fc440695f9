"""Table art: felt, seat panel, turn glow, badges, chips, timer ring, deck."""

import math
import os

from svgkit import (Svg, g, rect, circle, ellipse, path, polygon, fmt, star_points, wedge_path,
                    ring_path, round_rect_path, lighten, darken, mix)
import art_cards

GOLD = "#e2b04a"

CHIPS = [  # value key, main colour, stripe colour, centre colour
    ("1", "#eef0f4", "#2b59c3", "#dfe4ee"),
    ("5", "#d62839", "#ffffff", "#b81f2f"),
    ("25", "#1f9d55", "#ffffff", "#17804a"),
    ("100", "#23232b", "#f4f4f4", "#34343e"),
    ("500", "#7b3fc4", "#f6d365", "#6530a8"),
    ("2k", "#f2a516", "#7a1f00", "#e09005"),
    ("5k", "#1d6fd6", "#ffe27a", "#155cb8"),
    ("25k", "#e84393", "#ffffff", "#cf2f7f"),
]


def stadium(x, y, w, h):
    return round_rect_path(x, y, w, h, h / 2.0)


# The cloth of each table, centre to rim, and the colour of what is printed on it.
FELTS = [
    ("felt", ("#3fb86a", "#25924c", "#176c37", "#0e4a25"), "#bff0c8", "#d8ffe0"),
    ("felt_general", ("#3fb86a", "#25924c", "#176c37", "#0e4a25"), "#bff0c8", "#d8ffe0"),
    ("felt_delhi", ("#d0603e", "#ad4429", "#83301c", "#561c0f"), "#ffd2b8", "#ffe6d6"),
    ("felt_dubai", ("#34b8ad", "#22948b", "#166f68", "#0b4a45"), "#c4f3ee", "#e0fffb"),
    ("felt_london", ("#4374c8", "#2f58a2", "#1f3e78", "#11264d"), "#cbdcff", "#e2ebff"),
    ("felt_thailand", ("#a653c6", "#843a9f", "#612777", "#3e164d"), "#ecc9fb", "#f6e2ff"),
    ("felt_sydney", ("#3fa7dc", "#2c84b8", "#1e638d", "#11415f"), "#c6ebff", "#e0f5ff"),
    ("felt_newyork", ("#626c79", "#4a525d", "#343a44", "#1f232a"), "#dfe5ee", "#eef2f8"),
]


def build_felt(root, name="felt", cloth=FELTS[0][1], ink=FELTS[0][2], emblem=FELTS[0][3]):
    W, H = 1280, 720
    d = Svg(W, H, "felt")
    room = d.erad([(0, "#3b2447"), (0.6, "#1f1228"), (1, "#0b0610")], W / 2, H / 2, 760, 430)
    d.add(rect(0, 0, W, H, fill=room))
    # soft floor shadow under the table
    d.add(path(stadium(28, 44, W - 56, H - 56), fill="#000000", opacity=0.45))
    # wooden rim
    x, y, w, h = 18, 18, W - 36, H - 36
    wood = d.lin([(0, "#9a5a2c"), (0.18, "#7a4019"), (0.5, "#5a2c10"), (0.82, "#6e3814"), (1, "#3a1a07")],
                 0, y, 0, y + h, user=True)
    d.add(path(stadium(x, y, w, h), fill=wood))
    # grain: thin rings following the rim
    for k, op in ((4, 0.25), (9, 0.18), (14, 0.22), (20, 0.15), (26, 0.2), (31, 0.12)):
        d.add(path(stadium(x + k, y + k, w - 2 * k, h - 2 * k), fill="none", stroke="#2a1205",
                   stroke_width=0.9, opacity=op))
    d.add(path(stadium(x + 1.5, y + 1.5, w - 3, h - 3), fill="none", stroke="#d99a5c", stroke_width=1.6,
               opacity=0.45))
    # gold inlay between rim and felt
    r = 40
    d.add(path(stadium(x + r - 4, y + r - 4, w - 2 * r + 8, h - 2 * r + 8), fill="none",
               stroke=d.lin([(0, "#fff0b0"), (0.5, GOLD), (1, "#8a5a10")], 0, y, 0, y + h, user=True),
               stroke_width=3.5))
    # felt with a pool of light in the middle
    fx, fy, fw, fh = x + r, y + r, w - 2 * r, h - 2 * r
    felt = d.erad([(0, cloth[0]), (0.45, cloth[1]), (0.8, cloth[2]), (1, cloth[3])], W / 2, H / 2, 700, 420)
    d.add(path(stadium(fx, fy, fw, fh), fill=felt))
    # shading just inside the rim
    for k, op in ((1.5, 0.35), (4, 0.22), (7, 0.14), (11, 0.08), (16, 0.05)):
        d.add(path(stadium(fx + k, fy + k, fw - 2 * k, fh - 2 * k), fill="none", stroke="#000000",
                   stroke_width=3.2, opacity=op))
    # printed line on the felt
    k = 44
    d.add(path(stadium(fx + k, fy + k, fw - 2 * k, fh - 2 * k), fill="none", stroke=ink,
               stroke_width=2, opacity=0.22))
    k = 50
    d.add(path(stadium(fx + k, fy + k, fw - 2 * k, fh - 2 * k), fill="none", stroke=ink,
               stroke_width=0.8, opacity=0.16))
    # faint emblem in the middle: a diamond of the four suits
    cx, cy = W / 2.0, H / 2.0
    emb = []
    for suit, (sx, sy) in zip(("spade", "heart", "club", "diamond"),
                              ((cx, cy - 62), (cx + 92, cy), (cx, cy + 62), (cx - 92, cy))):
        emb.append(g(art_cards._fill_all(art_cards.suit_shapes(suit), emblem),
                     transform="translate(%s %s) scale(0.5) translate(-32 -32)" % (fmt(sx), fmt(sy))))
    emb.append(ellipse(cx, cy, 150, 96, fill="none", stroke=emblem, stroke_width=2))
    d.add(g(emb, opacity=0.07))
    return d.save(os.path.join(root, "table", name + ".svg"))


def build_seat_panel(root):
    W, H = 140, 170
    d = Svg(W, H, "seat")
    d.add(rect(3, 6, W - 6, H - 6, rx=18, fill="#000000", opacity=0.35))
    body = d.lin([(0, "#4b2a6b"), (0.55, "#2c1842"), (1, "#1a0e29")])
    d.add(rect(2, 2, W - 4, H - 8, rx=18, fill=body, stroke=d.lin([(0, "#fff0b0"), (0.5, GOLD), (1, "#8a5a10")]),
               stroke_width=3))
    d.add(path("M16 6 H124 A14 14 0 0 1 136 18 V30 C100 22 40 22 4 30 V18 A14 14 0 0 1 16 6 Z",
               fill="#ffffff", opacity=0.08))
    # avatar well
    d.add(circle(70, 68, 58, fill=d.rad([(0, "#140a1f"), (1, "#2e1a45")]), stroke="#8a5a10", stroke_width=2))
    d.add(circle(70, 68, 55, fill="none", stroke=GOLD, stroke_width=1.2, opacity=0.7))
    # name plate
    plate = d.lin([(0, "#1a0e29"), (1, "#0d0716")])
    d.add(rect(10, 131, W - 20, 27, rx=10, fill=plate, stroke=GOLD, stroke_width=1.2, opacity=0.95))
    for sx in (16, W - 16):
        d.add(polygon([(sx, 139.5), (sx + 3, 144.5), (sx, 149.5), (sx - 3, 144.5)], fill=GOLD))
    return d.save(os.path.join(root, "table", "seat_panel.svg"))


def build_glow(root):
    d = Svg(170, 170, "glow")
    grad = d.rad([(0, "#fff6b0", 0), (0.6, "#fff6b0", 0), (0.74, "#fff8c8", 0.95), (0.8, "#ffd84a", 0.8),
                  (0.9, "#ffb400", 0.3), (1, "#ff9800", 0)])
    d.add(circle(85, 85, 85, fill=grad))
    d.add(circle(85, 85, 64, fill="none", stroke="#fffbe0", stroke_width=2.5, opacity=0.85))
    return d.save(os.path.join(root, "table", "glow.svg"))


def build_trump_badge(root):
    d = Svg(90, 90, "trump")
    d.add(circle(45, 47, 43, fill="#000000", opacity=0.3))
    d.add(circle(45, 45, 43, fill=d.lin([(0, "#fff3b8"), (0.45, GOLD), (1, "#7f520c")])))
    beads = []
    for k in range(24):
        a = math.radians(k * 15)
        beads.append(circle(45 + 39.5 * math.cos(a), 45 + 39.5 * math.sin(a), 1.6, fill="#fff6d0", opacity=0.9))
    d.add(beads)
    d.add(circle(45, 45, 35, fill=d.lin([(0, "#7f520c"), (1, "#fff0b0")])))
    d.add(circle(45, 45, 32.5, fill=d.rad([(0, "#ffffff"), (0.75, "#fbf6ea"), (1, "#e6dbc2")], 0.45, 0.4, 0.6)))
    d.add(path("M21 34 C26 20 40 14 54 16 C40 18 28 24 21 34 Z", fill="#ffffff", opacity=0.6))
    return d.save(os.path.join(root, "table", "trump_badge.svg"))


def build_score_panel(root):
    d = Svg(200, 60, "score")
    d.add(rect(1, 1, 198, 58, rx=16, fill=d.lin([(0, "#1c2340"), (1, "#0a0e1c")]), fill_opacity=0.72,
               stroke=GOLD, stroke_width=1.6, stroke_opacity=0.9))
    d.add(path("M17 3.5 H183 A13 13 0 0 1 196 16 V20 C140 15 60 15 4 20 V16 A13 13 0 0 1 17 3.5 Z",
               fill="#ffffff", opacity=0.1))
    return d.save(os.path.join(root, "table", "score_panel.svg"))


def build_mindi_panel(root):
    d = Svg(120, 60, "mindi")
    d.add(rect(1, 2, 118, 57, rx=14, fill="#000000", opacity=0.3))
    d.add(rect(1, 1, 118, 56, rx=14, fill=d.lin([(0, "#fff1b3"), (0.4, "#e8b84c"), (1, "#8e5c0e")])))
    d.add(rect(5, 5, 110, 48, rx=10, fill=d.lin([(0, "#a8680e"), (1, "#5e3606")])))
    d.add(rect(5, 5, 110, 48, rx=10, fill="none", stroke="#4a2a04", stroke_width=1))
    d.add(path("M15 6 H105 A9 9 0 0 1 114 15 V19 C80 14 40 14 6 19 V15 A9 9 0 0 1 15 6 Z",
               fill="#ffffff", opacity=0.14))
    for sx in (11, 109):
        d.add(polygon([(sx, 25), (sx + 3, 29), (sx, 33), (sx - 3, 29)], fill="#ffe28a"))
    return d.save(os.path.join(root, "table", "mindi_panel.svg"))


def chip_art(d, cx, cy, r, main, stripe, centre):
    s = r / 30.0
    out = []
    out.append(circle(cx, cy, r, fill=d.rad([(0, lighten(main, 0.18)), (0.8, main), (1, darken(main, 0.25))],
                                             0.42, 0.38, 0.65)))
    # edge inserts
    for k in range(8):
        a = k * 45 - 8
        out.append(path(wedge_path(cx, cy, 21.5 * s, 29.2 * s, a, a + 16), fill=stripe))
    out.append(circle(cx, cy, r - 0.6 * s, fill="none", stroke=darken(main, 0.35), stroke_width=1.2 * s))
    out.append(circle(cx, cy, 21 * s, fill="none", stroke=darken(main, 0.3), stroke_width=1.2 * s))
    # inner dashed ring
    for k in range(16):
        a = k * 22.5
        out.append(path(wedge_path(cx, cy, 17 * s, 19 * s, a, a + 12), fill=stripe, opacity=0.85))
    out.append(circle(cx, cy, 15.5 * s, fill=d.rad([(0, lighten(centre, 0.2)), (1, darken(centre, 0.1))],
                                                    0.45, 0.4, 0.6)))
    out.append(circle(cx, cy, 15.5 * s, fill="none", stroke=stripe, stroke_width=0.8 * s, opacity=0.7))
    out.append(polygon(star_points(cx, cy, 8 * s, 3.6 * s, 5), fill=stripe, opacity=0.9))
    out.append(path("M%s %s A%s %s 0 0 1 %s %s" % (fmt(cx - 22 * s), fmt(cy - 12 * s), fmt(25 * s), fmt(25 * s),
                                                  fmt(cx + 8 * s), fmt(cy - 24 * s)),
                    fill="none", stroke="#ffffff", stroke_width=3 * s, stroke_linecap="round", opacity=0.25))
    return out


def build_chips(root):
    files = []
    for key, main, stripe, centre in CHIPS:
        d = Svg(60, 60, "chip" + key)
        d.add(chip_art(d, 30, 30, 29.5, main, stripe, centre))
        files.append(d.save(os.path.join(root, "table", "chip_%s.svg" % key)))
    return files


def _side_chip(d, cx, cy, rx, ry, t, main, stripe):
    """A chip seen from the side, its top face at (cx, cy)."""
    out = []
    side = d.lin([(0, darken(main, 0.1)), (0.5, lighten(main, 0.1)), (1, darken(main, 0.35))], 0, 0, 1, 0)
    out.append(path("M%s %s A%s %s 0 0 0 %s %s L%s %s A%s %s 0 0 1 %s %s Z" % tuple(fmt(v) for v in (
        cx - rx, cy, rx, ry, cx + rx, cy, cx + rx, cy - t, rx, ry, cx - rx, cy - t)), fill=side))
    # stripes on the edge
    for k in range(-2, 3):
        sx = cx + k * rx * 0.4
        out.append(rect(sx - rx * 0.07, cy - t + ry * (1 - ((sx - cx) / rx) ** 2) ** 0.5 - 0.2, rx * 0.14, t,
                        fill=stripe, opacity=0.9))
    out.append(ellipse(cx, cy - t, rx, ry, fill=d.rad([(0, lighten(main, 0.2)), (1, darken(main, 0.08))]),
                       stroke=darken(main, 0.3), stroke_width=0.6))
    out.append(ellipse(cx, cy - t, rx * 0.62, ry * 0.62, fill="none", stroke=stripe, stroke_width=1.2, opacity=0.8))
    return out


def build_chip_pile(root):
    W, H = 120, 90
    d = Svg(W, H, "pile")
    d.add(ellipse(60, 80, 56, 9, fill="#000000", opacity=0.3))
    stacks = [(36, 78, [3, 1, 3, 2, 1, 3, 2]), (82, 80, [4, 4, 6, 5, 4, 6]), (58, 86, [7, 1, 2, 7])]
    for sx, sy, cols in stacks:
        y = sy
        for i, ci in enumerate(cols):
            _, main, stripe, _ = CHIPS[ci]
            dx = (0.8 if i % 2 else -0.6)
            d.add(_side_chip(d, sx + dx, y, 20, 7, 6, main, stripe))
            y -= 6
    return d.save(os.path.join(root, "table", "chip_pile.svg"))


def build_timer_ring(root):
    # Light ring so the game can tint it (green to red) as time runs out.
    d = Svg(170, 170, "timer")
    d.add(path(ring_path(85, 85, 84, 71), fill=d.lin([(0, "#ffffff"), (1, "#dfe6ee")]), fill_rule="evenodd"))
    d.add(circle(85, 85, 83.2, fill="none", stroke="#ffffff", stroke_width=1.4, opacity=0.9))
    d.add(circle(85, 85, 71.8, fill="none", stroke="#b8c2cf", stroke_width=1.4, opacity=0.9))
    return d.save(os.path.join(root, "table", "timer_ring.svg"))


def build_deck_pile(root):
    W, H = 124, 168
    d = Svg(W, H, "deck")
    d.add(rect(6, 10, 114, 156, rx=10, fill="#000000", opacity=0.3))
    n = 6
    for i in range(n - 1):
        off = (n - 1 - i) * 2
        d.add(rect(off + 0.75, off + 0.75, 108.5, 152.5, rx=9, fill="#f3eee2" if i % 2 else "#e9e2d2",
                   stroke="#8f866f", stroke_width=1.2))
    d.add(art_cards.card_back_art(d))
    return d.save(os.path.join(root, "table", "deck_pile.svg"))


def build(root):
    files = [build_felt(root, *f) for f in FELTS]
    files += [build_seat_panel(root), build_glow(root), build_trump_badge(root),
             build_score_panel(root), build_mindi_panel(root)]
    files += build_chips(root)
    files += [build_chip_pile(root), build_timer_ring(root), build_deck_pile(root)]
    return files
