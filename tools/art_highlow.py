"""High-Low's pictures: card bodies, suits and rank symbols named as the card views ask for
them, the table, the logo, lamps, hearts, popups, intro slots, buttons and icons."""

import os

from svgkit import Svg, g, rect, circle, ellipse, path, polygon, line, fmt, star_points, lighten, darken
import art_cards as cards

GOLD = "#ffd666"
CARD_SCALE = 1.2
CARD_W, CARD_H = 132, 185

# Strokes of the glyphs in a 20 x 30 cell (rank symbols and the logo; nanosvg draws no text).
GLYPHS = {
    "0": "M10 2 C1 2 1 28 10 28 C19 28 19 2 10 2 Z",
    "1": "M5 7 L11 2 L11 28 M5 28 L17 28",
    "2": "M3 8 C3 0 17 0 17 8 C17 15 3 19 3 28 L17 28",
    "3": "M3 5 C6 0 17 0 17 8 C17 13 13 14 9 14 C14 14 18 17 18 21 C18 30 5 30 3 25",
    "4": "M14 28 L14 2 L2 20 L18 20",
    "5": "M17 2 L5 2 L4 13 C7 11 17 10 17 20 C17 30 5 30 3 25",
    "6": "M16 3 C8 0 3 8 3 18 C3 30 17 30 17 20 C17 11 5 11 3 18",
    "7": "M3 2 L17 2 L8 28",
    "8": "M10 14 C3 14 3 2 10 2 C17 2 17 14 10 14 C2 14 2 28 10 28 C18 28 18 14 10 14 Z",
    "9": "M17 12 C15 19 3 19 3 10 C3 0 17 0 17 12 C17 22 12 28 5 28",
    "J": "M15 2 L15 21 C15 30 4 30 4 22",
    "Q": "M10 2 C1 2 1 26 10 26 C19 26 19 2 10 2 Z M12 20 L18 29",
    "K": "M4 2 L4 28 M17 2 L4 17 M8 13 L17 28",
    "A": "M2 28 L10 2 L18 28 M5 19 L15 19",
    "H": "M3 2 L3 28 M17 2 L17 28 M3 15 L17 15",
    "I": "M10 2 L10 28 M5 2 L15 2 M5 28 L15 28",
    "G": "M17 6 C13 0 3 1 3 15 C3 30 17 30 17 18 L11 18",
    "L": "M4 2 L4 28 L17 28",
    "O": "M10 2 C1 2 1 28 10 28 C19 28 19 2 10 2 Z",
    "W": "M1 2 L5 28 L10 11 L15 28 L19 2",
    "-": "M5 16 L15 16",
    "x": "M4 12 L16 28 M16 12 L4 28",
    "+": "M10 8 L10 24 M2 16 L18 16",
}
RANK_TEXT = {2: "2", 3: "3", 4: "4", 5: "5", 6: "6", 7: "7", 8: "8", 9: "9", 10: "10",
             11: "J", 12: "Q", 13: "K", 14: "A"}


def glyphs(text, x, y, scale, colour, width, advance=21):
    out = []
    for k, ch in enumerate(text):
        out.append(g(path(GLYPHS[ch], fill="none", stroke=colour, stroke_width=width, stroke_linecap="round",
                          stroke_linejoin="round"),
                     transform="translate(%s %s) scale(%s)" % (fmt(x + k * advance * scale), fmt(y), fmt(scale))))
    return out


def build_cards(root):
    out = []
    folder = os.path.join(root, "highlow", "cards")
    # Drawn at 132 x 185 on the table: the Mindi card art scaled up by a fifth.
    w, h = CARD_W, CARD_H
    d = Svg(w, h, "hlface")
    fill = d.lin([(0, "#fffefb"), (0.6, "#fbf8f0"), (1, "#efe7d4")])
    d.add(g([rect(0.75, 0.75, cards.CARD_W - 1.5, cards.CARD_H - 1.5, rx=cards.CARD_R, fill=fill, stroke="#a89f8a",
                  stroke_width=1.5),
             rect(5, 5, cards.CARD_W - 10, cards.CARD_H - 10, rx=6, fill="none", stroke="#e2d6b8", stroke_width=1.2),
             path("M%s %s l8 0 l-8 8 z" % (fmt(cards.CARD_W - 14), fmt(cards.CARD_H - 14)), fill="#e2d6b8")],
            transform="scale(%s)" % fmt(CARD_SCALE)))
    out.append(d.save(os.path.join(folder, "card_front.svg")))
    d = Svg(w, h, "hlback")
    d.add(g(cards.card_back_art(d, field=("#1d4fa3", "#0b2258"), centre="#6a0f1c"),
            transform="scale(%s)" % fmt(CARD_SCALE)))
    out.append(d.save(os.path.join(folder, "card_back.svg")))
    for suit, name in (("spade", "Spades"), ("heart", "Hearts"), ("diamond", "Diamonds"), ("club", "Clubs")):
        d = Svg(76, 76, "hl" + suit)
        d.add(g(cards.suit_art(d, suit, glossy=True), transform="scale(%s)" % fmt(76 / 64.0)))
        out.append(d.save(os.path.join(folder, name + ".svg")))
    # Rank symbols are white so the card view can tint them red or near-black.
    for value, text in RANK_TEXT.items():
        k = 50 / 34.0  # drawn 50 high
        w = (22 * len(text) + 4) * k
        d = Svg(round(w), 50, "r%d" % value)
        d.add(g(glyphs(text, 2, 2, 1.0, "#ffffff", 4.2, advance=22), transform="scale(%s)" % fmt(k)))
        out.append(d.save(os.path.join(folder, "%d.svg" % value)))
    return out


def build_table(root):
    out = []
    d = Svg(1280, 720, "hlbg")
    d.add(rect(0, 0, 1280, 720, fill=d.rad([(0, "#1e6b4a"), (0.65, "#114530"), (1, "#06221a")], 0.5, 0.45, 0.75)))
    # a soft diamond lattice on the cloth
    segs = []
    for k in range(-720, 1280 + 720, 60):
        segs.append("M%d 0 L%d 720" % (k, k + 720))
        segs.append("M%d 0 L%d 720" % (k + 720, k))
    d.add(path(" ".join(segs), fill="none", stroke="#ffffff", stroke_width=1, opacity=0.035))
    d.add(ellipse(600, 370, 330, 210, fill="none", stroke=GOLD, stroke_width=2, opacity=0.18))
    d.add(rect(0, 0, 1280, 70, fill="#000000", opacity=0.28))
    out.append(d.save(os.path.join(root, "highlow", "background.svg")))

    d = Svg(150, 205, "hldeck")
    for k in (3, 2, 1, 0):
        d.add(g(cards.card_back_art(d, field=("#1d4fa3", "#0b2258"), centre="#6a0f1c"),
                transform="translate(%d %d) scale(%s)" % (4 * k, 14 - 4 * k, fmt(CARD_SCALE))))
    out.append(d.save(os.path.join(root, "highlow", "deck.svg")))

    d = Svg(560, 170, "hllogo")
    gold = d.lin([(0, "#fff3b0"), (0.5, GOLD), (1, "#b7791f")], 0, 0, 0, 1)
    d.add(rect(4, 20, 552, 130, rx=65, fill="#0b1f3a", stroke=GOLD, stroke_width=4, opacity=0.92))
    d.add(glyphs("HIGH-LOW", 84, 48, 2.55, "#5a3408", 11, advance=21.5))
    d.add(glyphs("HIGH-LOW", 82, 45, 2.55, gold, 8, advance=21.5))
    d.add(polygon([(30, 95), (48, 62), (66, 95)], fill="#7be07b"))
    d.add(polygon([(494, 75), (512, 108), (530, 75)], fill="#ff6b5e"))
    out.append(d.save(os.path.join(root, "highlow", "logo.svg")))
    return out


def build_bits(root):
    out = []
    folder = os.path.join(root, "highlow")

    def save(d, name):
        out.append(d.save(os.path.join(folder, name)))

    d = Svg(40, 40, "lampon")
    d.add(circle(20, 20, 19, fill=d.rad([(0, "#fffbd0", 0.9), (1, "#ffd666", 0)])))
    d.add(circle(20, 20, 12, fill=d.rad([(0, "#fff7c2"), (0.7, GOLD), (1, "#c48a1a")]), stroke="#7a4e0c",
                 stroke_width=1.5))
    save(d, "lamp_on.svg")
    d = Svg(40, 40, "lampoff")
    d.add(circle(20, 20, 12, fill="#1b2a3a", stroke="#5b6b7d", stroke_width=2))
    save(d, "lamp_off.svg")

    heart = cards.suit_shapes("heart")[0]
    d = Svg(64, 60, "hlheart")
    d.add(g(heart.replace("/>", ' fill="%s" stroke="#5c0008" stroke-width="2"/>' % d.lin(
        [(0, "#ff6b7a"), (1, "#b0000f")]), 1), transform="translate(0 -2)"))
    save(d, "heart.svg")

    for name, colour, inner in (("popup_life.svg", "#2e8b57", "life"), ("popup_double.svg", "#b8860b", "double")):
        d = Svg(300, 110, "p" + inner)
        d.add(rect(4, 8, 292, 94, rx=47, fill=d.lin([(0, lighten(colour, 0.25)), (1, darken(colour, 0.25))]),
                   stroke="#fff2c4", stroke_width=4))
        if inner == "life":
            d.add(glyphs("+1", 58, 25, 2.1, "#ffffff", 6, advance=21))
            d.add(g(heart.replace("/>", ' fill="#ff4d5e" stroke="#ffffff" stroke-width="3"/>', 1),
                    transform="translate(170 22) scale(1.0)"))
        else:
            d.add(glyphs("x2", 95, 25, 2.1, "#ffffff", 6, advance=24))
            d.add(polygon(star_points(230, 55, 26, 11), fill="#fff2c4"))
        save(d, name)

    d = Svg(100, 140, "slotf")
    d.add(rect(2, 2, 96, 136, rx=10, fill="#fffdf6", stroke=GOLD, stroke_width=4))
    save(d, "slot_front.svg")
    d = Svg(100, 140, "slotb")
    d.add(rect(2, 2, 96, 136, rx=10, fill="#27344a", stroke="#5b6b7d", stroke_width=3, opacity=0.9))
    d.add(path("M30 50 L70 90 M70 50 L30 90", stroke="#5b6b7d", stroke_width=5, stroke_linecap="round"))
    save(d, "slot_back.svg")

    for name, colour, up in (("button_higher.svg", "#2f9e44", True), ("button_lower.svg", "#c92a2a", False)):
        d = Svg(250, 120, "b" + name[7:10])
        d.add(rect(3, 6, 244, 108, rx=30, fill=darken(colour, 0.45)))
        d.add(rect(3, 2, 244, 104, rx=30, fill=d.lin([(0, lighten(colour, 0.3)), (1, darken(colour, 0.15))]),
                   stroke="#ffffff", stroke_width=2, stroke_opacity=0.5))
        pts = [(205, 76), (222, 38), (239, 76)] if up else [(205, 36), (222, 74), (239, 36)]
        d.add(polygon(pts, fill="#ffffff", opacity=0.85))
        save(d, name)

    d = Svg(40, 40, "vib")
    d.add(rect(13, 6, 14, 28, rx=3, fill="#ffffff"))
    d.add(rect(16, 10, 8, 18, rx=1, fill="#2b3a55"))
    d.add(path("M7 13 Q4 20 7 27 M33 13 Q36 20 33 27", fill="none", stroke="#ffffff", stroke_width=2.5,
               stroke_linecap="round"))
    save(d, "icon_vibrate.svg")
    d = Svg(40, 40, "pause")
    d.add(rect(10, 8, 7, 24, rx=2, fill="#ffffff"))
    d.add(rect(23, 8, 7, 24, rx=2, fill="#ffffff"))
    save(d, "icon_pause.svg")
    d = Svg(40, 40, "slash")
    d.add(line(7, 33, 33, 7, stroke="#ff4d4d", stroke_width=5, stroke_linecap="round"))
    save(d, "icon_slash.svg")

    def round_icon(name, art, on):
        d = Svg(72, 72, name[:6])
        base = "#2b8a3e" if on else "#4a5568"
        d.add(circle(36, 36, 34, fill=d.lin([(0, lighten(base, 0.25)), (1, darken(base, 0.25))]), stroke="#ffffff",
                     stroke_width=2, stroke_opacity=0.6))
        d.add(art)
        save(d, name)

    pad = [rect(16, 28, 40, 20, rx=10, fill="#ffffff"), circle(26, 38, 3.5, fill="#4a5568"),
           circle(46, 35, 2.5, fill="#4a5568"), circle(50, 41, 2.5, fill="#4a5568")]
    bars = [rect(18, 40, 9, 14, fill="#ffffff"), rect(31, 26, 9, 28, fill="#ffd666"), rect(44, 33, 9, 21, fill="#ffffff")]
    medal = [polygon([(28, 14), (36, 30), (44, 14)], fill="#ff6b6b"), circle(36, 40, 13, fill="#ffd666"),
             polygon(star_points(36, 40, 8, 3.5), fill="#b7791f")]
    for key, art in (("games", pad), ("leaderboard", bars), ("achievements", medal)):
        round_icon(key + "_on.svg", art, True)
        round_icon(key + "_off.svg", art, False)
    return out


def build(root):
    return build_cards(root) + build_table(root) + build_bits(root)
