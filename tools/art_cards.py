"""Playing-card art: face, back, tint, suit symbols, court pictures, joker."""

import math
import os

from svgkit import (Svg, g, rect, circle, ellipse, path, polygon, line, fmt, star_points,
                    lighten, darken, mix)
import art_people as people

CARD_W, CARD_H, CARD_R = 110, 154, 9
RED = "#c9000f"
BLACK = "#16161c"
GOLD = "#e2b04a"
# The four-colour set: diamonds blue, clubs green (spades and hearts keep black and red).
BLUE = "#0f4fc0"
GREEN = "#0a7a30"


# ---------------------------------------------------------------- suits (64 box)

def suit_shapes(suit):
    if suit == "heart":
        return [path("M32 57 C28 52 5 38 5 21.5 C5 12 12.5 6 20.5 6 C26 6 30 9.5 32 14.5 "
                     "C34 9.5 38 6 43.5 6 C51.5 6 59 12 59 21.5 C59 38 36 52 32 57 Z")]
    if suit == "diamond":
        return [path("M32 3 C37 13 45.5 24 56 32 C45.5 40 37 51 32 61 C27 51 18.5 40 8 32 "
                     "C18.5 24 27 13 32 3 Z")]
    if suit == "spade":
        return [path("M32 4 C36 14 58 24 58 38.5 C58 47 52 52 45 52 C40.5 52 37 49.5 35 46.5 "
                     "C35.5 52 37.8 56 42.5 59.5 L21.5 59.5 C26.2 56 28.5 52 29 46.5 "
                     "C27 49.5 23.5 52 19 52 C12 52 6 47 6 38.5 C6 24 28 14 32 4 Z")]
    # club
    return [circle(32, 18, 11.8), circle(18.5, 36, 11.8), circle(45.5, 36, 11.8), circle(32, 32, 8),
            path("M29.6 36 C29.4 47 27.4 54 21.5 59.5 L42.5 59.5 C36.6 54 34.6 47 34.4 36 Z")]


def suit_colour(suit, four=False):
    if four and suit == "diamond":
        return BLUE
    if four and suit == "club":
        return GREEN
    return RED if suit in ("heart", "diamond") else BLACK


# Glossy gradient stops of each suit colour.
GLOSS = {
    RED: [(0, "#f0303c"), (0.55, RED), (1, "#96000b")],
    BLACK: [(0, "#4a4a58"), (0.5, "#22222a"), (1, "#050507")],
    BLUE: [(0, "#4f8cf5"), (0.55, BLUE), (1, "#072e7a")],
    GREEN: [(0, "#3cb866"), (0.55, GREEN), (1, "#034a1b")],
}


def _fill_all(shapes, fill):
    return [s.replace("/>", ' fill="%s"/>' % fill, 1) for s in shapes]


def suit_art(d, suit, glossy=True, four=False):
    """Suit symbol in the 64 box; glossy adds depth for large uses."""
    base = suit_colour(suit, four)
    shapes = suit_shapes(suit)
    if not glossy:
        return _fill_all(shapes, base)
    fill = d.lin(GLOSS[base], 0, 4, 0, 60, user=True)
    out = _fill_all(shapes, fill)
    shine = {
        "heart": "M10 20 C10 13 15 9.5 20.5 9.5 C24.5 9.5 27.5 12 28.5 15.5 C22 13.5 14 15.5 10 20 Z",
        "diamond": "M32 8 C35 14 40 20 46 26 C40 24 34 19 32 8 Z",
        "spade": "M31 10 C29 17 16 25 11 34 C13 27 24 18 31 10 Z",
        "club": "M24 14 C26 9 32 7 37 9 C32 9 27 11 24 14 Z",
    }[suit]
    out.append(path(shine, fill="#ffffff", opacity=0.35))
    return out


def build_suits(root):
    out = []
    for suit in ("spade", "heart", "diamond", "club"):
        d = Svg(64, 64, "s" + suit)
        d.add(suit_art(d, suit, glossy=True))
        out.append(d.save(os.path.join(root, "cards", "suit_%s.svg" % suit)))
        d = Svg(28, 28, "t" + suit)
        d.add(g(suit_art(d, suit, glossy=False), transform="scale(0.4375)"))
        out.append(d.save(os.path.join(root, "cards", "suit_%s_small.svg" % suit)))
    return out


# Four-colour cards: only the pictures whose colour changes (hearts keep the standard art).
FOUR_SUITS = ("spade", "diamond", "club")


def build_four_suits(root):
    out = []
    for suit in ("diamond", "club"):
        d = Svg(64, 64, "f" + suit)
        d.add(suit_art(d, suit, glossy=True, four=True))
        out.append(d.save(os.path.join(root, "cards", "four", "suit_%s.svg" % suit)))
        d = Svg(28, 28, "u" + suit)
        d.add(g(suit_art(d, suit, glossy=False, four=True), transform="scale(0.4375)"))
        out.append(d.save(os.path.join(root, "cards", "four", "suit_%s_small.svg" % suit)))
    return out


# ---------------------------------------------------------------- face, back, tint

def build_face(root):
    d = Svg(CARD_W, CARD_H, "face")
    fill = d.lin([(0, "#fffefb"), (0.6, "#fbf8f0"), (1, "#f1ebdc")])
    d.add(rect(0.75, 0.75, CARD_W - 1.5, CARD_H - 1.5, rx=CARD_R, fill=fill, stroke="#a89f8a", stroke_width=1.5))
    d.add(rect(3.5, 3.5, CARD_W - 7, CARD_H - 7, rx=CARD_R - 3, fill="none", stroke="#e6dcc6", stroke_width=1))
    return d.save(os.path.join(root, "cards", "face.svg"))


def build_tint(root):
    d = Svg(CARD_W, CARD_H, "tint")
    d.add(rect(0, 0, CARD_W, CARD_H, rx=CARD_R, fill="#101426", fill_opacity=0.45))
    return d.save(os.path.join(root, "cards", "tint.svg"))


def _clip_segment(x0, y0, x1, y1, xmin, ymin, xmax, ymax):
    """Liang-Barsky clip of a segment to a box; None when outside."""
    dx, dy = x1 - x0, y1 - y0
    t0, t1 = 0.0, 1.0
    for p, q in ((-dx, x0 - xmin), (dx, xmax - x0), (-dy, y0 - ymin), (dy, ymax - y0)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy


def lattice(x0, y0, x1, y1, step, colour, width, opacity):
    segs = []
    h = y1 - y0
    k = -h
    while k < (x1 - x0) + h:
        for sgn in (1, -1):
            if sgn == 1:
                a = (x0 + k, y0, x0 + k + h, y1)
            else:
                a = (x0 + k + h, y0, x0 + k, y1)
            c = _clip_segment(a[0], a[1], a[2], a[3], x0, y0, x1, y1)
            if c:
                segs.append("M%s %s L%s %s" % tuple(fmt(v) for v in c))
        k += step
    return path(" ".join(segs), fill="none", stroke=colour, stroke_width=width, opacity=opacity)


def card_back_art(d, field=("#a3152a", "#5c0814"), centre="#15265e"):
    out = []
    out.append(rect(0.75, 0.75, CARD_W - 1.5, CARD_H - 1.5, rx=CARD_R, fill="#fbf7ee", stroke="#a89f8a",
                    stroke_width=1.5))
    red = d.rad([(0, lighten(field[0], 0.12)), (0.6, field[0]), (1, field[1])], 0.5, 0.45, 0.75)
    out.append(rect(5, 5, CARD_W - 10, CARD_H - 10, rx=6, fill=red))
    # fine lattice, then dots where the lines cross
    out.append(lattice(9, 9, CARD_W - 9, CARD_H - 9, 9, GOLD, 0.7, 0.4))
    # frames
    out.append(rect(9, 9, CARD_W - 18, CARD_H - 18, rx=4, fill="none", stroke=GOLD, stroke_width=1.3))
    out.append(rect(12.5, 12.5, CARD_W - 25, CARD_H - 25, rx=3, fill="none", stroke=GOLD, stroke_width=0.6,
                    opacity=0.8))
    # corner jewels
    for cx, cy in ((12.5, 12.5), (CARD_W - 12.5, 12.5), (12.5, CARD_H - 12.5), (CARD_W - 12.5, CARD_H - 12.5)):
        out.append(polygon([(cx, cy - 5), (cx + 5, cy), (cx, cy + 5), (cx - 5, cy)], fill=GOLD))
        out.append(polygon([(cx, cy - 2.4), (cx + 2.4, cy), (cx, cy + 2.4), (cx - 2.4, cy)], fill=centre))
    # mid-edge ornaments
    for cx, cy, rot in ((CARD_W / 2, 12.5, 0), (CARD_W / 2, CARD_H - 12.5, 180)):
        out.append(g([path("M-14 0 C-8 -1 -4 -5 0 -6 C4 -5 8 -1 14 0 C8 1 4 4 0 5 C-4 4 -8 1 -14 0 Z", fill=GOLD),
                      circle(0, 0, 2, fill=centre)],
                     transform="translate(%s %s) rotate(%d)" % (fmt(cx), fmt(cy), rot)))
    # centre medallion
    cx, cy = CARD_W / 2, CARD_H / 2
    ring = d.lin([(0, "#fff0b0"), (0.5, GOLD), (1, "#8a5a10")])
    out.append(ellipse(cx, cy, 31, 39, fill=ring))
    out.append(ellipse(cx, cy, 28, 36, fill=d.rad([(0, lighten(centre, 0.25)), (1, darken(centre, 0.3))])))
    out.append(ellipse(cx, cy, 24.5, 32.5, fill="none", stroke=GOLD, stroke_width=0.7, opacity=0.8))
    # rosette of petals
    petals = []
    for k in range(8):
        a = k * 45
        petals.append(g(path("M0 0 C4 -6 4 -15 0 -21 C-4 -15 -4 -6 0 0 Z", fill=GOLD, opacity=0.92),
                        transform="translate(%s %s) scale(1 %s) rotate(%d)" % (fmt(cx), fmt(cy), fmt(1.22), a)))
    out += petals
    out.append(polygon(star_points(cx, cy, 10, 4.5, 8), fill="#fff2c4"))
    out.append(circle(cx, cy, 4.2, fill=field[0], stroke="#fff2c4", stroke_width=1))
    # four tiny suit marks in the medallion's axes
    for suit, (sx, sy) in zip(("spade", "heart", "club", "diamond"),
                              ((cx, cy - 30), (cx + 22.5, cy), (cx, cy + 30), (cx - 22.5, cy))):
        out.append(g(_fill_all(suit_shapes(suit), "#fff2c4"),
                     transform="translate(%s %s) scale(0.11) translate(-32 -32)" % (fmt(sx), fmt(sy))))
    return out


def build_back(root):
    d = Svg(CARD_W, CARD_H, "back")
    d.add(card_back_art(d))
    return d.save(os.path.join(root, "cards", "back.svg"))


# ---------------------------------------------------------------- court pictures (80x110)

COURT_COLOURS = {
    "b": dict(robe="#21408f", robe2="#14141c", trim=GOLD, motif=GOLD, accent="#c9000f", frame="#1b2a55",
              bg=("#fffaf0", "#efe4c8")),
    "r": dict(robe="#b8141f", robe2="#e2a93a", trim="#fff0b0", motif="#9a0d18", accent="#21408f", frame="#9a0d18",
              bg=("#fffaf0", "#f3e0c4")),
    # Four-colour courts: spades in charcoal (blue now means diamonds), diamonds blue, clubs green.
    "spade": dict(robe="#3a3a46", robe2="#101014", trim=GOLD, motif=GOLD, accent="#9aa0ac", frame="#1c1c22",
                  bg=("#fffaf0", "#ebe6da")),
    "diamond": dict(robe="#1f5fd0", robe2="#e2a93a", trim="#fff0b0", motif="#0b3f9a", accent="#fff6d0",
                    frame="#0b3f9a", bg=("#fffaf0", "#e4e8f4")),
    "club": dict(robe="#17843c", robe2="#e2a93a", trim="#fff0b0", motif="#0a5a26", accent="#fff6d0",
                 frame="#0a5a26", bg=("#fffaf0", "#e2eedc")),
}


def _crown(d, cx, top, w, h, jewel):
    gold = d.lin([(0, "#fff0a6"), (0.45, GOLD), (1, "#94610f")])
    x0, x1 = cx - w / 2, cx + w / 2
    yb = top + h
    pts = [(x0, yb), (x0 - 1, top + h * 0.25), (x0 + w * 0.2, top + h * 0.55), (cx - w * 0.2, top),
           (cx, top + h * 0.45), (cx + w * 0.2, top), (x1 - w * 0.2, top + h * 0.55), (x1 + 1, top + h * 0.25),
           (x1, yb)]
    out = [polygon(pts, fill=gold, stroke="#7a4e0c", stroke_width=0.6, stroke_linejoin="round")]
    out.append(rect(x0 - 0.5, yb - 3.2, w + 1, 3.6, rx=1, fill=darken(GOLD, 0.12), stroke="#7a4e0c",
                    stroke_width=0.5))
    for px, py in ((x0 - 1, top + h * 0.25), (cx - w * 0.2, top), (cx + w * 0.2, top), (x1 + 1, top + h * 0.25)):
        out.append(circle(px, py, 1.3, fill="#fff6d0"))
    out.append(circle(cx, yb - 1.4, 1.6, fill=jewel))
    out.append(circle(cx - w * 0.3, yb - 1.4, 1.1, fill="#2a9d5c"))
    out.append(circle(cx + w * 0.3, yb - 1.4, 1.1, fill="#2a9d5c"))
    return out


def _robe(d, c, sleeve_y=66):
    """Shoulders and robe filling the lower part of the picture."""
    robe = d.lin([(0, lighten(c["robe"], 0.15)), (1, darken(c["robe"], 0.25))])
    out = [path("M5 106 C5 84 10 72 22 66 C28 63 33 62 40 62 C47 62 52 63 58 66 C70 72 75 84 75 106 Z",
                fill=robe)]
    # contrasting front panel with gold edges
    panel = d.lin([(0, lighten(c["robe2"], 0.12)), (1, darken(c["robe2"], 0.2))])
    out.append(path("M31 64 L49 64 L53 106 L27 106 Z", fill=panel))
    out.append(path("M31 64 L27 106 M49 64 L53 106", stroke=c["trim"], stroke_width=1.6))
    # repeating motifs on the panel
    for k in range(4):
        y = 74 + k * 8.5
        out.append(polygon([(40, y - 3), (43, y), (40, y + 3), (37, y)], fill=c["motif"]))
    # shoulder braid
    out.append(path("M14 74 C20 68 28 66 32 66", fill="none", stroke=c["trim"], stroke_width=1.2, opacity=0.8))
    out.append(path("M66 74 C60 68 52 66 48 66", fill="none", stroke=c["trim"], stroke_width=1.2, opacity=0.8))
    return out


def _frame(d, c):
    out = [rect(0.75, 0.75, 78.5, 108.5, rx=6, fill=d.lin([(0, c["bg"][0]), (1, c["bg"][1])]),
                stroke=c["frame"], stroke_width=1.5)]
    out.append(circle(40, 40, 34, fill=d.rad([(0, "#fff6d8", 0.95), (1, "#f7e2a6", 0)])))
    # sunburst behind the head
    rays = []
    for k in range(16):
        a0 = math.radians(k * 22.5)
        a1 = math.radians(k * 22.5 + 8)
        rays.append("M40 40 L%s %s L%s %s Z" % (fmt(40 + 40 * math.cos(a0)), fmt(40 + 40 * math.sin(a0)),
                                                  fmt(40 + 40 * math.cos(a1)), fmt(40 + 40 * math.sin(a1))))
    out.append(path(" ".join(rays), fill=GOLD, opacity=0.12))
    return out


def _frame_top(c):
    return [rect(3.5, 3.5, 73, 103, rx=4, fill="none", stroke=GOLD, stroke_width=1),
            rect(0.75, 0.75, 78.5, 108.5, rx=6, fill="none", stroke=c["frame"], stroke_width=1.5)]


def _ermine(y, x0, x1):
    out = [path("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % tuple(fmt(v) for v in (
        x0, y, x0 + 8, y - 6, x1 - 8, y - 6, x1, y, x1 - 2, y + 6, x1 - 10, y + 1, x0 + 10, y + 1, x0 + 2, y + 6)),
        fill="#fbfbf6", stroke="#d0ccc0", stroke_width=0.5)]
    for k in range(5):
        x = x0 + 5 + k * (x1 - x0 - 10) / 4.0
        out.append(path("M%s %s l-0.9 2.2 l0.9 -0.6 l0.9 0.6 Z" % (fmt(x), fmt(y - 1)), fill="#16161c"))
    return out


def court(d, kind, tone):
    c = COURT_COLOURS[tone]
    out = _frame(d, c)
    hs = 0.62  # head scale
    hx, hy = 40, 42
    if kind == "king":
        face = dict(skin=people.SKIN["light"], hair="short", hair_col="#7b4a26" if tone == "r" else "#6e6a64",
                    beard=True, moustache=True,
                    beard_col="#8a5a32" if tone == "r" else "#d8d4cc")
        face["hair_col"] = face["beard_col"]
        # sceptre behind the shoulder
        out.append(rect(60.5, 30, 3, 70, rx=1.2, fill=d.lin([(0, "#fff0a6"), (1, "#94610f")], 0, 0, 1, 0)))
        out.append(circle(62, 28, 5, fill=d.rad([(0, "#fff6d0"), (0.6, GOLD), (1, "#8a5a10")])))
        out.append(path("M62 19 L62 24 M59.5 21.5 L64.5 21.5", stroke=GOLD, stroke_width=1.4))
        out += _robe(d, c)
        out += _ermine(64, 14, 66)
        out.append(g(people.head_back(d, face) + people.head(d, face),
                     transform="translate(%d %d) scale(%s)" % (hx, hy, fmt(hs))))
        out += _crown(d, hx, 14, 28, 15, c["accent"])
    elif kind == "queen":
        hair = "#e0b25a" if tone in ("r", "diamond") else "#3a2519"
        face = dict(skin=people.SKIN["porcelain"], hair="long", hair_col=hair, female=True, earrings=True,
                    lip="#c0304a")
        out += [g(people.head_back(d, face), transform="translate(%d %d) scale(%s)" % (hx, hy, fmt(hs)))]
        out += _robe(d, c)
        # necklace
        out.append(path("M30 64 Q40 74 50 64", fill="none", stroke=GOLD, stroke_width=1.5))
        out.append(circle(40, 69.5, 2, fill=c["accent"], stroke=GOLD, stroke_width=0.8))
        out.append(g(people.head(d, face) + people.front_locks(d, face),
                     transform="translate(%d %d) scale(%s)" % (hx, hy, fmt(hs))))
        # tiara: arched band with three jewels
        gold = d.lin([(0, "#fff0a6"), (1, "#9a6a12")])
        out.append(path("M27 27 C30 19 50 19 53 27 C50 24.5 30 24.5 27 27 Z", fill=gold, stroke="#7a4e0c",
                        stroke_width=0.4))
        out.append(path("M34 22 L36 16.5 L40 13 L44 16.5 L46 22 Z", fill=gold, stroke="#7a4e0c", stroke_width=0.4))
        out.append(circle(40, 18.5, 2, fill=c["accent"]))
        out.append(circle(33, 23, 1.1, fill="#fff6d0"))
        out.append(circle(47, 23, 1.1, fill="#fff6d0"))
        # the rose she holds
        out.append(path("M18 98 C20 90 22 84 22 78", fill="none", stroke="#2f7d3a", stroke_width=1.4))
        out.append(path("M21 88 C17 86 15 88 14 90 C17 91 19 90 21 88 Z", fill="#3a9a48"))
        out.append(circle(22, 76, 4.6, fill=RED if tone in ("b", "spade") else "#f25c78"))
        out.append(path("M19.5 76 C20.5 73.5 23.5 73.5 24.5 76 C23 75 21 75 19.5 76 Z", fill="#ffffff", opacity=0.4))
    else:  # jack
        face = dict(skin=people.SKIN["wheat"], hair="bob", hair_col="#a0522d" if tone == "r" else "#2b1d16")
        # halberd behind the shoulder
        out.append(rect(14, 20, 2.6, 84, rx=1, fill=d.lin([(0, "#b07a3a"), (1, "#6b431c")], 0, 0, 1, 0)))
        out.append(path("M15.3 10 L18.5 20 L12.1 20 Z", fill="#dfe4ea", stroke="#8a94a0", stroke_width=0.5))
        out.append(path("M16.6 22 C24 22 26 28 24 34 C22 30 19 29 16.6 30 Z", fill="#dfe4ea", stroke="#8a94a0",
                        stroke_width=0.5))
        out += [g(people.head_back(d, face), transform="translate(%d %d) scale(%s)" % (hx, hy, fmt(hs)))]
        out += _robe(d, c)
        # ruffled collar
        for k in range(7):
            out.append(circle(29 + k * 3.66, 63.5, 2.6, fill="#fbfbf6", stroke="#d0ccc0", stroke_width=0.4))
        out.append(g(people.head(d, face), transform="translate(%d %d) scale(%s)" % (hx, hy, fmt(hs))))
        # cap with a feather
        cap = d.lin([(0, lighten(c["robe"], 0.2)), (1, darken(c["robe"], 0.2))])
        out.append(path("M24 30 C22 20 30 15 41 15 C53 15 59 21 56 30 C49 27 32 27 24 30 Z", fill=cap))
        out.append(path("M24 30 C32 27 49 27 56 30 L56.5 32 C49 29.5 32 29.5 23.5 32 Z", fill=c["trim"]))
        out.append(path("M50 20 C58 10 66 6 72 5 C66 10 62 16 54 23 Z",
                        fill=d.lin([(0, "#ffffff"), (1, "#e7d6a6")])))
        out.append(path("M52 21 C58 14 64 9 71 5.5", fill="none", stroke="#bfa76a", stroke_width=0.6))
        out.append(circle(51, 23, 2, fill=c["accent"], stroke=GOLD, stroke_width=0.7))
    out += _frame_top(c)
    return out


def build_courts(root):
    out = []
    for kind in ("jack", "queen", "king"):
        for tone in ("b", "r"):
            d = Svg(80, 110, kind[0] + tone)
            d.add(court(d, kind, tone))
            out.append(d.save(os.path.join(root, "cards", "%s_%s.svg" % (kind, tone))))
    return out


def build_four_courts(root):
    out = []
    for kind in ("jack", "queen", "king"):
        for suit in FOUR_SUITS:
            d = Svg(80, 110, kind[0] + suit[0] + "4")
            d.add(court(d, kind, suit))
            out.append(d.save(os.path.join(root, "cards", "four", "%s_%s.svg" % (kind, suit))))
    return out


# ---------------------------------------------------------------- joker

def jester_hat(d, cx, cy, s):
    """Three-pointed jester cap with bells, centred on its brim."""
    cols = ("#7b2cbf", "#e63946", "#2a9d8f")
    out = []
    lobes = [
        "M-16 0 C-22 -8 -30 -14 -34 -26 C-24 -22 -14 -16 -6 -4 Z",
        "M-8 0 C-8 -14 -4 -28 0 -36 C4 -28 8 -14 8 0 Z",
        "M16 0 C22 -8 30 -14 34 -26 C24 -22 14 -16 6 -4 Z",
    ]
    for lobe, col in zip(lobes, cols):
        out.append(path(lobe, fill=d.lin([(0, lighten(col, 0.25)), (1, darken(col, 0.2))])))
    for bx, by in ((-34, -26), (0, -36), (34, -26)):
        out.append(circle(bx, by, 3.6, fill=d.rad([(0, "#fff6c8"), (0.6, GOLD), (1, "#8a5a10")], 0.4, 0.35, 0.6)))
    out.append(path("M-18 -1 C-8 -5 8 -5 18 -1 L18 4 C8 0 -8 0 -18 4 Z", fill=GOLD, stroke="#8a5a10",
                    stroke_width=0.5))
    return [g(out, transform="translate(%s %s) scale(%s)" % (fmt(cx), fmt(cy), fmt(s)))]


def build_joker(root):
    d = Svg(80, 110, "joker")
    c = dict(frame="#5a189a", bg=("#fffaf0", "#f1e4ff"))
    out = [rect(0.75, 0.75, 78.5, 108.5, rx=6, fill=d.lin([(0, c["bg"][0]), (1, c["bg"][1])]),
                stroke=c["frame"], stroke_width=1.5)]
    out.append(circle(40, 48, 36, fill=d.rad([(0, "#fff3c4", 0.9), (1, "#fff3c4", 0)])))
    for k in range(12):
        a = k * 30
        out.append(g(polygon(star_points(0, 0, 2.6, 1.1, 4), fill=GOLD, opacity=0.7),
                     transform="translate(%s %s)" % (fmt(40 + 33 * math.cos(math.radians(a))),
                                                      fmt(50 + 40 * math.sin(math.radians(a))))))
    # diamond-check tunic
    out.append(path("M6 106 C6 86 12 74 24 69 C30 67 34 66 40 66 C46 66 50 67 56 69 C68 74 74 86 74 106 Z",
                    fill="#7b2cbf"))
    out.append(path("M40 66 C46 66 50 67 56 69 C68 74 74 86 74 106 L40 106 Z", fill="#e63946"))
    for k in range(3):
        y = 78 + k * 10
        out.append(polygon([(40, y - 4), (44, y), (40, y + 4), (36, y)], fill=GOLD))
    # ruff collar
    for k in range(8):
        x = 24 + k * 4.6
        out.append(polygon([(x - 3, 64), (x, 71), (x + 3, 64)], fill="#2a9d8f" if k % 2 else GOLD))
    face = dict(skin=people.SKIN["porcelain"], hair="bald", hair_col="#ffffff", brow_col="#3a2a5a")
    out.append(g(people.head(d, face), transform="translate(40 47) scale(0.62)"))
    # painted diamonds under the eyes
    out.append(polygon([(35, 49.5), (36, 52), (35, 54.5), (34, 52)], fill="#7b2cbf", opacity=0.8))
    out.append(polygon([(45, 49.5), (46, 52), (45, 54.5), (44, 52)], fill="#7b2cbf", opacity=0.8))
    out.append(circle(40, 52.6, 1.8, fill="#e63946"))
    out += jester_hat(d, 40, 34, 0.95)
    out.append(rect(3.5, 3.5, 73, 103, rx=4, fill="none", stroke=GOLD, stroke_width=1))
    d.add(out)
    files = [d.save(os.path.join(root, "cards", "joker.svg"))]
    t = Svg(64, 64, "jtop")
    t.add(jester_hat(t, 32, 47, 0.86))
    files.append(t.save(os.path.join(root, "cards", "joker_top.svg")))
    return files


def build(root):
    files = build_suits(root)
    files.append(build_face(root))
    files.append(build_back(root))
    files.append(build_tint(root))
    files += build_courts(root)
    files += build_four_suits(root)
    files += build_four_courts(root)
    files += build_joker(root)
    return files
