"""Art of the reward games: the spin wheel and the scratch card."""

import math
import os

from svgkit import Svg, g, rect, circle, ellipse, path, polygon, fmt, wedge_path, ring_path, lighten, darken, mix

GOLD = "#e2b04a"

# ---------------------------------------------------------------- wheel

R = 230  # wheel radius, in the game's canvas units


def build_segment(root):
    """One 45-degree wedge pointing up, pivot at the bottom centre; tinted per segment."""
    half = math.radians(22.5)
    w = 2 * R * math.sin(half) + 4
    h = R + 2
    d = Svg(w, h, "seg")
    cx, cy = w / 2, h
    d.add(path(wedge_path(cx, cy, 0, R, -90 - 22.5, -90 + 22.5),
               fill=d.rad([(0, "#ffffff"), (0.75, "#f2f2f2"), (1, "#c8c8c8")], 0.5, 1.0, 1.0)))
    # a thin light edge along both sides so neighbours read apart
    for a in (-90 - 22.5, -90 + 22.5):
        t = math.radians(a)
        d.add(path("M%s %s L%s %s" % (fmt(cx), fmt(cy), fmt(cx + R * math.cos(t)), fmt(cy + R * math.sin(t))),
                   stroke="#ffffff", stroke_width=2.5, opacity=0.7))
    return d.save(os.path.join(root, "rewards", "wheel_segment.svg"))


def build_rim(root):
    """The gold rim with its bulbs, drawn over the segments."""
    s = 2 * R + 40
    d = Svg(s, s, "rim")
    c = s / 2
    d.add(path(ring_path(c, c, c - 2, R - 2), fill=d.lin([(0, "#fff4c0"), (0.4, "#f1c85a"), (1, "#8d5c10")]),
               fill_rule="evenodd"))
    d.add(circle(c, c, R - 2, fill="none", stroke="#5c3a0a", stroke_width=3))
    for i in range(24):
        a = math.radians(i * 15)
        x, y = c + (R + 9) * math.cos(a), c + (R + 9) * math.sin(a)
        d.add(circle(x, y, 5.5, fill="#fff7d6" if i % 2 == 0 else "#ffcf4a"))
        d.add(circle(x - 1.5, y - 1.5, 2, fill="#ffffff", opacity=0.8))
    return d.save(os.path.join(root, "rewards", "wheel_rim.svg"))


def build_hub(root):
    d = Svg(96, 96, "hub")
    d.add(circle(48, 50, 44, fill="#000000", opacity=0.3))
    d.add(circle(48, 48, 44, fill=d.lin([(0, "#fff4c0"), (0.5, "#e8b440"), (1, "#8d5c10")])))
    d.add(circle(48, 48, 32, fill=d.rad([(0, "#7a3fb0"), (1, "#2a0f47")], 0.4, 0.35, 0.8)))
    d.add(polygon([(48, 26), (54, 42), (70, 48), (54, 54), (48, 70), (42, 54), (26, 48), (42, 42)], fill=GOLD))
    return d.save(os.path.join(root, "rewards", "wheel_hub.svg"))


def build_pointer(root):
    """The pointer at twelve o'clock; its pivot (top centre) stays put while it ticks."""
    d = Svg(56, 76, "ptr")
    d.add(path("M28 74 L6 18 A24 24 0 1 1 50 18 Z", fill="#000000", opacity=0.3, transform="translate(0 2)"))
    d.add(path("M28 72 L6 18 A24 24 0 1 1 50 18 Z", fill=d.lin([(0, "#ff8a7a"), (0.5, "#e0302a"), (1, "#8a1010")])))
    d.add(circle(28, 22, 10, fill=d.lin([(0, "#fff4c0"), (1, "#c58f22")])))
    return d.save(os.path.join(root, "rewards", "wheel_pointer.svg"))


# ---------------------------------------------------------------- scratch card

CW, CH = 300, 200  # card size

# Stroke digits (on a 10 x 16 box), enough for the prize faces.
DIGITS = {
    "0": "M5 1 C0 1 0 4 0 8 C0 12 0 15 5 15 C10 15 10 12 10 8 C10 4 10 1 5 1 Z",
    "1": "M2 4 L6 1 V15 M2 15 H10",
    "5": "M9 1 H1 L0 7 C2 6 4 6 6 6.5 C10 7.5 10 14 5.5 15 C3 15.4 1 14.6 0 13",
}


def digits_group(text, x, y, scale, colour, width):
    parts = []
    for i, ch in enumerate(text):
        parts.append(path(DIGITS[ch], fill="none", stroke=colour, stroke_width=width / scale,
                          stroke_linecap="round", stroke_linejoin="round",
                          transform="translate(%s 0)" % fmt(i * 13)))
    return g(parts, transform="translate(%s %s) scale(%s)" % (fmt(x), fmt(y), fmt(scale)))


def coin(d, x, y, r):
    return [ellipse(x, y + r * 0.18, r, r * 0.9, fill="#8d5c10"),
            circle(x, y, r, fill=d.lin([(0, "#fff4c0"), (0.45, "#f1c85a"), (1, "#b07a18")])),
            circle(x, y, r * 0.72, fill="none", stroke="#8d5c10", stroke_width=max(1, r * 0.08), opacity=0.6)]


def face_base(d, top, bottom):
    d.add(rect(0, 0, CW, CH, rx=18, fill=d.lin([(0, top), (1, bottom)])))
    d.add(rect(8, 8, CW - 16, CH - 16, rx=12, fill="none", stroke=GOLD, stroke_width=3))


def prize_face(root, name, amount, coins):
    d = Svg(CW, CH, "f" + name[-4:])
    face_base(d, "#3a1a5e", "#1f0c36")
    d.add(g([circle(CW / 2, CH * 0.42, 80, fill="#ffd76a", opacity=0.18)]))
    for (x, y, r) in coins:
        d.add(coin(d, x, y, r))
    # the amount in gold under the coins, sized to fit
    scale = 2.6
    width = (13 * len(amount) - 3) * scale
    d.add(digits_group(amount, (CW - width) / 2 + 1, CH - 20 - 16 * scale + 2, scale, "#5c3a0a", 6))
    d.add(digits_group(amount, (CW - width) / 2, CH - 22 - 16 * scale, scale, "#ffd76a", 5))
    return d.save(os.path.join(root, "rewards", name + ".svg"))


def no_luck_face(root, name, variant):
    d = Svg(CW, CH, "n" + name[-1:])
    face_base(d, "#2e3348", "#161a28")
    cx, cy = CW / 2, CH / 2 - 4
    if variant == "a":
        # a sad face
        d.add(circle(cx, cy, 62, fill=d.lin([(0, "#cfd6ea"), (1, "#8a93ad")])))
        d.add(circle(cx - 22, cy - 14, 7, fill="#2e3348"), circle(cx + 22, cy - 14, 7, fill="#2e3348"))
        d.add(path("M%s %s Q%s %s %s %s" % (fmt(cx - 28), fmt(cy + 32), fmt(cx), fmt(cy + 8), fmt(cx + 28),
                                            fmt(cy + 32)),
                   fill="none", stroke="#2e3348", stroke_width=7, stroke_linecap="round"))
        d.add(path("M%s %s q-6 12 0 16 q6 -4 0 -16 Z" % (fmt(cx + 34), fmt(cy - 2)), fill="#7ec8ff"))
    else:
        # a coin broken in two
        for dx, rot in ((-14, -14), (14, 14)):
            side = path("M0 -52 A52 52 0 0 %d 0 52 L%d 26 L%d 0 L%d -24 Z" % (0 if dx < 0 else 1,
                                                                              -8 if dx < 0 else 8,
                                                                              6 if dx < 0 else -6,
                                                                              -6 if dx < 0 else 6),
                        fill=d.lin([(0, "#d8dce8"), (1, "#7d8499")]), stroke="#4a5066", stroke_width=3)
            d.add(g([side], transform="translate(%s %s) rotate(%d)" % (fmt(cx + dx), fmt(cy), rot)))
    return d.save(os.path.join(root, "rewards", name + ".svg"))


def build_card_back(root):
    d = Svg(CW, CH, "back")
    d.add(rect(0, 0, CW, CH, rx=18, fill=d.lin([(0, "#f1c85a"), (1, "#a8741a")])))
    d.add(rect(8, 8, CW - 16, CH - 16, rx=12, fill=d.lin([(0, "#7a3fb0"), (1, "#3a1a5e")])))
    for i in range(7):
        for j in range(4):
            x, y = 36 + i * 38, 40 + j * 40
            d.add(polygon([(x, y - 10), (x + 10, y), (x, y + 10), (x - 10, y)], fill="#ffffff", opacity=0.08))
    d.add(circle(CW / 2, CH / 2, 46, fill="#2a0f47", stroke=GOLD, stroke_width=4))
    d.add(path("M%s %s l10 24 l26 2 l-20 17 l7 25 l-23 -14 l-23 14 l7 -25 l-20 -17 l26 -2 Z" % (
        fmt(CW / 2), fmt(CH / 2 - 36)), fill="#ffd76a"))
    return d.save(os.path.join(root, "rewards", "card_back.svg"))


def build(root):
    files = [build_segment(root), build_rim(root), build_hub(root), build_pointer(root), build_card_back(root)]
    files.append(prize_face(root, "face_500", "500", [(CW / 2, CH * 0.4, 40)]))
    files.append(no_luck_face(root, "face_noluck_a", "a"))
    files.append(prize_face(root, "face_1500", "1500",
                            [(CW / 2 - 52, CH * 0.42, 32), (CW / 2 + 52, CH * 0.42, 32), (CW / 2, CH * 0.36, 38)]))
    files.append(no_luck_face(root, "face_noluck_b", "b"))
    files.append(prize_face(root, "face_1000", "1000", [(CW / 2 - 30, CH * 0.4, 34), (CW / 2 + 30, CH * 0.4, 34)]))
    return files
