"""Menu and dialog art: panels, buttons, icons, backgrounds, logo, effects."""

import math
import os
import random

from svgkit import (Svg, g, rect, circle, ellipse, path, polygon, line, fmt, star_points, wedge_path,
                    ring_path, round_rect_path, lighten, darken, mix)
import art_cards

GOLD = "#e2b04a"


def gold_lin(d, user=None):
    stops = [(0, "#fff4c0"), (0.35, "#f1c85a"), (0.7, "#c58f22"), (1, "#7d520c")]
    if user:
        return d.lin(stops, 0, user[0], 0, user[1], user=True)
    return d.lin(stops)


# ---------------------------------------------------------------- panels

def build_dialog(root):
    W, H = 760, 460
    d = Svg(W, H, "dlg")
    d.add(rect(8, 14, W - 16, H - 16, rx=30, fill="#000000", opacity=0.4))
    d.add(rect(2, 2, W - 4, H - 10, rx=30, fill=gold_lin(d)))
    d.add(rect(8, 8, W - 16, H - 22, rx=25, fill="#5c3a0a"))
    body = d.rad([(0, "#5a2d86"), (0.65, "#3a1a5e"), (1, "#1f0c36")], 0.5, 0.3, 0.85)
    d.add(rect(10, 10, W - 20, H - 26, rx=24, fill=body))
    # title band
    d.add(path("M34 10 H726 A24 24 0 0 1 750 34 V86 H10 V34 A24 24 0 0 1 34 10 Z",
               fill=d.lin([(0, "#2a0f47"), (1, "#1a0830")])))
    d.add(path("M10 86 H750", stroke=gold_lin(d), stroke_width=3))
    d.add(path("M34 13 H726 A21 21 0 0 1 747 34 V42 C560 30 200 30 13 42 V34 A21 21 0 0 1 34 13 Z",
               fill="#ffffff", opacity=0.08))
    # faint lattice on the body, then the inner line and corner brackets
    d.add(art_cards.lattice(28, 104, W - 28, H - 40, 26, "#ffffff", 1, 0.04))
    d.add(rect(22, 98, W - 44, H - 132, rx=16, fill="none", stroke=GOLD, stroke_width=1.2, opacity=0.45))
    for cx, cy, sx, sy in ((30, 106, 1, 1), (W - 30, 106, -1, 1), (30, H - 42, 1, -1), (W - 30, H - 42, -1, -1)):
        d.add(g([path("M0 34 V8 A8 8 0 0 1 8 0 H34", fill="none", stroke=GOLD, stroke_width=3,
                      stroke_linecap="round"),
                 path("M7 24 V12 A5 5 0 0 1 12 7 H24", fill="none", stroke=GOLD, stroke_width=1.4,
                      stroke_linecap="round", opacity=0.8),
                 polygon([(14, 9.5), (18.5, 14), (14, 18.5), (9.5, 14)], fill="#fff0b0"),
                 circle(34, 0, 2.2, fill=GOLD), circle(0, 34, 2.2, fill=GOLD)],
                transform="translate(%s %s) scale(%d %d)" % (fmt(cx), fmt(cy), sx, sy)))
    # jewels on the title band
    for x in (44, W - 44):
        d.add(polygon([(x, 36), (x + 9, 48), (x, 60), (x - 9, 48)], fill=gold_lin(d)))
        d.add(polygon([(x, 41), (x + 5, 48), (x, 55), (x - 5, 48)], fill="#c9000f"))
    return d.save(os.path.join(root, "ui", "dialog.svg"))


def build_panel(root):
    W, H = 400, 120
    d = Svg(W, H, "panel")
    d.add(rect(1, 1, W - 2, H - 2, rx=20, fill=d.lin([(0, "#2a1846"), (1, "#120822")]), fill_opacity=0.82,
               stroke=GOLD, stroke_width=2, stroke_opacity=0.85))
    d.add(path("M21 4 H379 A17 17 0 0 1 396 21 V30 C280 22 120 22 4 30 V21 A17 17 0 0 1 21 4 Z",
               fill="#ffffff", opacity=0.08))
    return d.save(os.path.join(root, "ui", "panel_dark.svg"))


# ---------------------------------------------------------------- buttons

BUTTONS = {
    "green": ("#54d64a", "#1f8f2a", "#136b1c"),
    "red": ("#ff6b5e", "#d6281f", "#8f1410"),
    "blue": ("#5fb2ff", "#1f6fd6", "#123f8f"),
    "gold": ("#ffe27a", "#f0a818", "#9a5f06"),
}


def build_buttons(root):
    files = []
    W, H = 260, 80
    for name, (top, mid, low) in BUTTONS.items():
        d = Svg(W, H, "btn" + name)
        r = 26
        d.add(rect(2, 8, W - 4, H - 10, rx=r, fill="#000000", opacity=0.3))
        d.add(rect(2, 6, W - 4, H - 10, rx=r, fill=darken(low, 0.25)))
        d.add(rect(2, 2, W - 4, H - 10, rx=r, fill=d.lin([(0, top), (0.5, mid), (1, low)]),
                   stroke=lighten(top, 0.35), stroke_width=1.5))
        d.add(path(round_rect_path(10, 6, W - 20, 28, 16), fill=d.lin([(0, "#ffffff", 0.6), (1, "#ffffff", 0.08)])))
        d.add(ellipse(W / 2, H - 14, 80, 5, fill=lighten(mid, 0.3), opacity=0.35))
        files.append(d.save(os.path.join(root, "ui", "button_%s.svg" % name)))
    d = Svg(80, 80, "btnround")
    d.add(circle(40, 43, 37, fill="#000000", opacity=0.3))
    d.add(circle(40, 40, 38, fill=gold_lin(d)))
    d.add(circle(40, 40, 33, fill=d.lin([(0, "#8f5cf0"), (0.5, "#5b2fc2"), (1, "#33157d")])))
    d.add(path("M14 34 C16 18 28 10 40 10 C52 10 64 18 66 34 C58 26 22 26 14 34 Z", fill="#ffffff", opacity=0.3))
    files.append(d.save(os.path.join(root, "ui", "button_round.svg")))
    return files


# ---------------------------------------------------------------- icons (64x64)

def _glyph(shapes, shadow=True):
    """White glyph with a soft shadow so it reads on any button."""
    out = []
    if shadow:
        out.append(g([s.replace('fill="#ffffff"', 'fill="#000000"').replace('stroke="#ffffff"', 'stroke="#000000"')
                      for s in shapes], transform="translate(0 2)", opacity=0.3))
    out += shapes
    return out


def icon_coin(d, cx=32, cy=32, r=29):
    out = [circle(cx, cy + 1.5, r, fill="#7a4a06")]
    out.append(circle(cx, cy, r, fill=gold_lin(d)))
    out.append(circle(cx, cy, r * 0.8, fill=d.lin([(0, "#b8780e"), (1, "#ffe58a")])))
    out.append(circle(cx, cy, r * 0.72, fill=d.lin([(0, "#ffe07a"), (1, "#e0a024")])))
    out.append(polygon(star_points(cx, cy, r * 0.46, r * 0.2, 5), fill="#b87a0e"))
    out.append(polygon(star_points(cx, cy - 1, r * 0.44, r * 0.19, 5), fill="#fff2b0"))
    out.append(path("M%s %s A%s %s 0 0 1 %s %s" % (fmt(cx - r * 0.62), fmt(cy - r * 0.35), fmt(r * 0.72),
                                                  fmt(r * 0.72), fmt(cx + r * 0.1), fmt(cy - r * 0.72)),
                    fill="none", stroke="#ffffff", stroke_width=r * 0.08, stroke_linecap="round", opacity=0.6))
    return out


def icon_diamond(d):
    out = [polygon([(12, 22), (22, 10), (42, 10), (52, 22), (32, 56)], fill="#1b6fd6")]
    facets = [
        ([(12, 22), (22, 10), (26, 22)], "#9ce8ff"),
        ([(22, 10), (32, 10), (26, 22)], "#d8f7ff"),
        ([(32, 10), (42, 10), (38, 22)], "#7fd6ff"),
        ([(42, 10), (52, 22), (38, 22)], "#3fa8f0"),
        ([(26, 22), (32, 10), (38, 22)], "#b8f0ff"),
        ([(12, 22), (26, 22), (32, 56)], "#4cb8f5"),
        ([(26, 22), (38, 22), (32, 56)], "#8fdcff"),
        ([(38, 22), (52, 22), (32, 56)], "#1f7fe0"),
    ]
    out += [polygon(p, fill=c) for p, c in facets]
    out.append(polygon([(12, 22), (22, 10), (42, 10), (52, 22), (32, 56)], fill="none", stroke="#0d3f8f",
                       stroke_width=1.5, stroke_linejoin="round"))
    out.append(polygon(star_points(47, 12, 6, 1.4, 4), fill="#ffffff"))
    return out


def speaker(muted):
    out = [path("M10 25 H20 L33 13 V51 L20 39 H10 Z", fill="#ffffff", stroke="#ffffff", stroke_width=2,
                stroke_linejoin="round")]
    if muted:
        out.append(path("M40 24 L54 40 M54 24 L40 40", fill="none", stroke="#ffffff", stroke_width=5,
                        stroke_linecap="round"))
    else:
        out.append(path("M40 24 C44 28 44 36 40 40", fill="none", stroke="#ffffff", stroke_width=4.5,
                        stroke_linecap="round"))
        out.append(path("M46 17 C54 25 54 39 46 47", fill="none", stroke="#ffffff", stroke_width=4.5,
                        stroke_linecap="round"))
    return out


def icon_back():
    return [path("M28 14 L10 32 L28 50 M12 32 H54", fill="none", stroke="#ffffff", stroke_width=8,
                 stroke_linecap="round", stroke_linejoin="round")]


def icon_help():
    return [path("M21 23 C21 15 26 10 32.5 10 C39.5 10 44 15 44 21 C44 29 33 30 33 40", fill="none",
                 stroke="#ffffff", stroke_width=7.5, stroke_linecap="round", stroke_linejoin="round"),
            circle(33, 51, 4.6, fill="#ffffff")]


def gear_path(cx, cy, r_out, r_in, teeth, hole):
    pts_ = []
    n = teeth * 4
    for i in range(n):
        a = math.radians(i * 360.0 / n - 90 + 360.0 / n / 2)
        r = r_out if i % 4 in (1, 2) else r_in
        pts_.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in pts_) + " Z "
    d += ("M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z" % (
        fmt(cx - hole), fmt(cy), fmt(hole), fmt(hole), fmt(cx + hole), fmt(cy), fmt(hole), fmt(hole),
        fmt(cx - hole), fmt(cy)))
    return d


def icon_settings():
    return [path(gear_path(32, 32, 27, 20, 8, 8.5), fill="#ffffff", fill_rule="evenodd",
                 stroke="#ffffff", stroke_width=1.5, stroke_linejoin="round")]


def icon_lock():
    return [path("M22 30 V22 C22 15.5 26.5 11 32 11 C37.5 11 42 15.5 42 22 V30", fill="none",
                 stroke="#ffffff", stroke_width=6, stroke_linecap="round"),
            rect(15, 28, 34, 26, rx=5, fill="#ffffff"),
            circle(32, 39, 4, fill="#3a1a5e"), rect(30.5, 40, 3, 8, rx=1.5, fill="#3a1a5e")]


def icon_close():
    return [path("M16 16 L48 48 M48 16 L16 48", fill="none", stroke="#ffffff", stroke_width=9,
                 stroke_linecap="round")]


def icon_edit():
    return [g([rect(-6, -24, 12, 38, rx=1.5, fill="#ffffff"),
               polygon([(-6, 16), (6, 16), (0, 27)], fill="#ffffff"),
               rect(-6, -31, 12, 5, rx=2, fill="#ffffff")], transform="translate(34 31) rotate(45)"),
            path("M10 56 H34", stroke="#ffffff", stroke_width=4, stroke_linecap="round")]


def icon_star(d):
    return [polygon(star_points(32, 35, 29, 13, 5), fill="#9a5f06"),
            polygon(star_points(32, 33, 29, 13, 5), fill=d.lin([(0, "#fff2a0"), (0.5, "#ffc928"), (1, "#f08c00")]),
                    stroke="#b86e00", stroke_width=1.5, stroke_linejoin="round"),
            polygon(star_points(32, 33, 17, 7.5, 5), fill="#ffffff", opacity=0.25)]


def icon_trophy(d):
    gold = d.lin([(0, "#fff4b0"), (0.4, "#ffcb30"), (1, "#c07800")], 0, 0, 1, 0)
    return [path("M17 14 C6 14 5 30 20 33 M47 14 C58 14 59 30 44 33", fill="none", stroke="#e0a020",
                 stroke_width=4.5, stroke_linecap="round"),
            path("M16 8 H48 V20 C48 32 40 40 32 40 C24 40 16 32 16 20 Z", fill=gold, stroke="#a86800",
                 stroke_width=1.2),
            rect(28, 39, 8, 9, fill="#d99a1a"),
            rect(20, 47, 24, 6, rx=2, fill=gold, stroke="#a86800", stroke_width=1),
            rect(16, 53, 32, 7, rx=2, fill="#6b3a14"),
            polygon(star_points(32, 22, 7, 3, 5), fill="#fff6d0"),
            path("M21 12 C21 22 23 28 27 33", fill="none", stroke="#ffffff", stroke_width=2.4, opacity=0.6,
                 stroke_linecap="round")]


def icon_spinner():
    out = []
    for k in range(12):
        a = k * 30
        out.append(g(rect(-3.2, -28, 6.4, 13, rx=3.2, fill="#ffffff", opacity=0.15 + 0.85 * k / 11.0),
                     transform="translate(32 32) rotate(%d)" % a))
    return out


def build_icons(root):
    files = []

    def save(name, draw, glyph=False):
        d = Svg(64, 64, "ic" + name)
        shapes = draw(d) if callable(draw) else draw
        d.add(_glyph(shapes) if glyph else shapes)
        files.append(d.save(os.path.join(root, "ui", "icon_%s.svg" % name)))

    save("coin", icon_coin)
    save("diamond", icon_diamond)
    save("sound_on", speaker(False), True)
    save("sound_off", speaker(True), True)
    save("back", icon_back(), True)
    save("help", icon_help(), True)
    save("settings", icon_settings(), True)
    save("close", icon_close(), True)
    save("lock", icon_lock(), True)
    save("star", icon_star)
    save("spinner", icon_spinner(), False)
    save("trophy", icon_trophy)
    save("edit", icon_edit(), True)
    files.append(build_key_frame(root))
    return files


def build_key_frame(root):
    """The keyboard highlight: a gold frame with a soft glow, drawn over a card."""
    W, H = 126, 170
    d = Svg(W, H, "keyframe")
    d.add(rect(3, 3, W - 6, H - 6, rx=14, fill="none", stroke="#ffd666", stroke_width=6, opacity=0.35))
    d.add(rect(6, 6, W - 12, H - 12, rx=12, fill="none", stroke="#ffe08a", stroke_width=4))
    d.add(rect(9, 9, W - 18, H - 18, rx=10, fill="none", stroke="#ffffff", stroke_width=1.5, opacity=0.7))
    return d.save(os.path.join(root, "ui", "key_frame.svg"))


# ---------------------------------------------------------------- backgrounds

def _rays(d, cx, cy, n, length, colour, opacity, width_deg):
    segs = []
    for k in range(n):
        a0 = k * 360.0 / n
        segs.append(wedge_path(cx, cy, 0, length, a0, a0 + width_deg))
    return path(" ".join(segs), fill=colour, opacity=opacity)


def build_lobby_bg(root):
    W, H = 1280, 720
    d = Svg(W, H, "lobby")
    rng = random.Random(7)
    d.add(rect(0, 0, W, H, fill=d.rad([(0, "#6a2fb0"), (0.45, "#3b1670"), (1, "#12062a")], 0.5, 0.3, 0.9)))
    # light rays falling from the top centre
    d.add(_rays(d, W / 2, -80, 28, 1100, "#ffffff", 0.035, 6))
    d.add(ellipse(W / 2, 40, 520, 220, fill=d.erad([(0, "#ffd9ff", 0.35), (1, "#ffd9ff", 0)], W / 2, 40, 520, 220)))
    # soft bokeh
    for _ in range(40):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(6, 40)
        col = rng.choice(["#ff7ad9", "#7ac8ff", "#ffd86b", "#b28cff"])
        d.add(circle(x, y, r, fill=col, opacity=rng.uniform(0.04, 0.12)))
    # drifting suit symbols
    for _ in range(22):
        suit = rng.choice(["spade", "heart", "diamond", "club"])
        x, y = rng.uniform(20, W - 20), rng.uniform(20, H - 20)
        s = rng.uniform(0.35, 1.1)
        rot = rng.uniform(-30, 30)
        d.add(g(art_cards._fill_all(art_cards.suit_shapes(suit), "#ffffff"),
                transform="translate(%s %s) rotate(%s) scale(%s) translate(-32 -32)" % (
                    fmt(x), fmt(y), fmt(rot), fmt(s)), opacity=0.05))
    # stage floor glow at the bottom
    d.add(ellipse(W / 2, H + 60, 760, 200, fill=d.erad([(0, "#ff9ee6", 0.35), (0.6, "#7a2fd0", 0.2),
                                                        (1, "#7a2fd0", 0)], W / 2, H + 60, 760, 200)))
    # gold sparkles
    for _ in range(36):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(2, 6)
        d.add(polygon(star_points(x, y, r, r * 0.25, 4), fill="#ffe9a8", opacity=rng.uniform(0.3, 0.8)))
    # vignette bands
    d.add(rect(0, 0, W, 90, fill=d.lin([(0, "#000000", 0.45), (1, "#000000", 0)])))
    d.add(rect(0, H - 120, W, 120, fill=d.lin([(0, "#000000", 0), (1, "#000000", 0.5)])))
    return d.save(os.path.join(root, "ui", "lobby_bg.svg"))


def build_help_bg(root):
    W, H = 1280, 720
    d = Svg(W, H, "help")
    rng = random.Random(11)
    d.add(rect(0, 0, W, H, fill=d.rad([(0, "#1f7a72"), (0.55, "#0f4a4f"), (1, "#061f26")], 0.5, 0.4, 0.85)))
    # scattered card outlines
    for _ in range(14):
        x, y = rng.uniform(40, W - 40), rng.uniform(40, H - 40)
        rot = rng.uniform(-40, 40)
        s = rng.uniform(0.8, 1.5)
        d.add(g(rect(-55, -77, 110, 154, rx=9, fill="#ffffff", fill_opacity=0.03, stroke="#ffffff",
                     stroke_width=2, stroke_opacity=0.07),
                transform="translate(%s %s) rotate(%s) scale(%s)" % (fmt(x), fmt(y), fmt(rot), fmt(s))))
    # big soft emblem in the middle
    cx, cy = W / 2, H / 2
    emb = []
    for suit, (sx, sy) in zip(("spade", "heart", "club", "diamond"),
                              ((cx - 150, cy - 90), (cx + 150, cy - 90), (cx - 150, cy + 90), (cx + 150, cy + 90))):
        emb.append(g(art_cards._fill_all(art_cards.suit_shapes(suit), "#ffffff"),
                     transform="translate(%s %s) scale(2) translate(-32 -32)" % (fmt(sx), fmt(sy))))
    d.add(g(emb, opacity=0.04))
    d.add(rect(0, 0, W, H, fill=d.erad([(0, "#000000", 0), (0.7, "#000000", 0), (1, "#000000", 0.5)],
                                       W / 2, H / 2, W * 0.72, H * 0.72)))
    return d.save(os.path.join(root, "ui", "help_bg.svg"))


# ---------------------------------------------------------------- logo and effects

def mini_card(d, suit, w=72, h=100):
    col = art_cards.suit_colour(suit)
    out = [rect(-w / 2 + 2, -h + 3, w, h, rx=7, fill="#000000", opacity=0.25),
           rect(-w / 2, -h, w, h, rx=7, fill=d.lin([(0, "#ffffff"), (1, "#efe8d8")]), stroke="#9a8f76",
                stroke_width=1.2),
           rect(-w / 2 + 4, -h + 4, w - 8, h - 8, rx=4, fill="none", stroke=col, stroke_width=0.8, opacity=0.35)]
    out.append(g(art_cards.suit_art(d, suit, glossy=True),
                 transform="translate(0 %s) scale(0.62) translate(-32 -32)" % fmt(-h / 2)))
    for sx, sy, rot in ((-w / 2 + 10, -h + 11, 0), (w / 2 - 10, -11, 180)):
        out.append(g(art_cards._fill_all(art_cards.suit_shapes(suit), col),
                     transform="translate(%s %s) rotate(%d) scale(0.2) translate(-32 -32)" % (fmt(sx), fmt(sy), rot)))
    return out


def crown(d, cx, cy, w, h):
    gold = gold_lin(d, (cy - h / 2, cy + h / 2))
    x0, x1, top, yb = cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2
    pts_ = [(x0, yb), (x0 - w * 0.04, top + h * 0.22), (x0 + w * 0.2, top + h * 0.5), (cx - w * 0.2, top + h * 0.05),
            (cx, top + h * 0.4), (cx + w * 0.2, top + h * 0.05), (x1 - w * 0.2, top + h * 0.5),
            (x1 + w * 0.04, top + h * 0.22), (x1, yb)]
    out = [polygon(pts_, fill=gold, stroke="#7a4e0c", stroke_width=1.5, stroke_linejoin="round")]
    out.append(rect(x0 - 2, yb - h * 0.2, w + 4, h * 0.24, rx=3, fill=gold, stroke="#7a4e0c", stroke_width=1.2))
    for px, py in pts_[1:-1:2]:
        out.append(circle(px, py, h * 0.07, fill="#fff6d0", stroke="#b8861d", stroke_width=0.8))
    for k, col in enumerate(("#2a9d5c", "#c9000f", "#1f6fd6", "#c9000f", "#2a9d5c")):
        x = x0 + w * (0.14 + 0.18 * k)
        out.append(ellipse(x, yb - h * 0.08, h * 0.06, h * 0.07, fill=col, stroke="#fff0b0", stroke_width=0.6))
    out.append(path("M%s %s L%s %s" % (fmt(x0 + w * 0.1), fmt(yb - h * 0.17), fmt(x1 - w * 0.1), fmt(yb - h * 0.17)),
                    stroke="#ffffff", stroke_width=1.4, opacity=0.5))
    return out


def build_logo(root):
    W, H = 400, 200
    d = Svg(W, H, "logo")
    cx, base = W / 2, 188
    d.add(ellipse(cx, 110, 196, 90, fill=d.erad([(0, "#ffe27a", 0.6), (1, "#ffe27a", 0)], cx, 110, 196, 90)))
    d.add(_rays(d, cx, 120, 20, 160, "#ffe9a8", 0.12, 7))
    # a hand of cards fanned from a pivot below the picture
    for suit, rot in zip(("diamond", "club", "heart", "spade", "diamond"), (-40, -20, 0, 20, 40)):
        d.add(g(mini_card(d, suit, 70, 100), transform="translate(%s %s) rotate(%d) translate(0 -30)" % (
            fmt(cx), fmt(base + 8), rot)))
    d.add(g(crown(d, cx, 38, 96, 54), transform=""))
    for sx, sy in ((70, 40), (330, 50), (110, 16), (300, 14)):
        d.add(polygon(star_points(sx, sy, 9, 2.2, 4), fill="#fff3c4"))
    return d.save(os.path.join(root, "ui", "logo.svg"))


def build_app_icon(root):
    """The desktop icon: the logo's fan of cards and crown on a rounded tile, 256 square."""
    S = 256
    d = Svg(S, S, "icon")
    d.add(rect(4, 8, S - 8, S - 8, rx=52, fill="#000000", opacity=0.35))
    d.add(rect(4, 4, S - 8, S - 8, rx=52, fill=gold_lin(d)))
    d.add(rect(12, 12, S - 24, S - 24, rx=45,
               fill=d.rad([(0, "#7a3cc4"), (0.5, "#44197e"), (1, "#1a0836")], 0.5, 0.38, 0.8)))
    d.add(_rays(d, S / 2, 150, 16, 130, "#ffe9a8", 0.1, 8))
    d.add(ellipse(S / 2, 150, 110, 80, fill=d.erad([(0, "#ffe27a", 0.45), (1, "#ffe27a", 0)], S / 2, 150, 110, 80)))
    base = 232
    for suit, rot in zip(("club", "diamond", "spade", "heart"), (-36, -12, 12, 36)):
        d.add(g(mini_card(d, suit, 66, 94), transform="translate(%s %s) rotate(%d) translate(0 -44)" % (
            fmt(S / 2), fmt(base), rot)))
    d.add(crown(d, S / 2, 58, 104, 60))
    for sx, sy in ((46, 62), (210, 70), (66, 30), (192, 32)):
        d.add(polygon(star_points(sx, sy, 8, 2, 4), fill="#fff3c4"))
    return d.save(os.path.join(root, "ui", "app_icon.svg"))


def build_win_burst(root):
    W = 600
    d = Svg(W, W, "burst")
    c = W / 2
    rng = random.Random(3)
    d.add(circle(c, c, c, fill=d.rad([(0, "#fff6c0", 0.9), (0.35, "#ffd84a", 0.45), (1, "#ff9d00", 0)])))
    rays = []
    for k in range(18):
        a0 = k * 20
        rays.append(wedge_path(c, c, 0, c, a0, a0 + 9))
    d.add(path(" ".join(rays), fill=d.rad([(0, "#ffffff", 0.8), (0.6, "#fff3a0", 0.35), (1, "#fff3a0", 0)],
                                          user=True, cx=c, cy=c, r=c)))
    colours = ["#ff4d6d", "#ffd23f", "#3ec1d3", "#7bd389", "#b388ff", "#ff9f1c", "#ffffff"]
    for _ in range(70):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(90, 280)
        x, y = c + r * math.cos(a), c + r * math.sin(a)
        col = rng.choice(colours)
        kind = rng.random()
        rot = rng.uniform(0, 180)
        if kind < 0.5:
            w, h = rng.uniform(6, 12), rng.uniform(3, 6)
            d.add(g(rect(-w / 2, -h / 2, w, h, rx=1, fill=col), transform="translate(%s %s) rotate(%s)" % (
                fmt(x), fmt(y), fmt(rot))))
        elif kind < 0.8:
            d.add(circle(x, y, rng.uniform(2.5, 5), fill=col))
        else:
            d.add(path("M-6 0 Q-3 -5 0 0 T6 0", fill="none", stroke=col, stroke_width=2.4, stroke_linecap="round",
                       transform="translate(%s %s) rotate(%s)" % (fmt(x), fmt(y), fmt(rot))))
    for _ in range(14):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(120, 250)
        s = rng.uniform(6, 14)
        d.add(polygon(star_points(c + r * math.cos(a), c + r * math.sin(a), s, s * 0.25, 4), fill="#fffbe0"))
    return d.save(os.path.join(root, "ui", "win_burst.svg"))


def _coin_side(d, cx, cy, rx, ry, t):
    side = d.lin([(0, "#a86a08"), (0.5, "#ffd45a"), (1, "#8a5206")], 0, 0, 1, 0)
    out = [path("M%s %s A%s %s 0 0 0 %s %s L%s %s A%s %s 0 0 1 %s %s Z" % tuple(fmt(v) for v in (
        cx - rx, cy, rx, ry, cx + rx, cy, cx + rx, cy - t, rx, ry, cx - rx, cy - t)), fill=side)]
    out.append(ellipse(cx, cy - t, rx, ry, fill=d.lin([(0, "#fff0a0"), (1, "#e09a18")]), stroke="#9a6206",
                       stroke_width=0.7))
    out.append(ellipse(cx, cy - t, rx * 0.7, ry * 0.7, fill="none", stroke="#b87a0e", stroke_width=1.1))
    return out


def build_coins_pile(root):
    W, H = 200, 140
    d = Svg(W, H, "coins")
    rng = random.Random(5)
    d.add(ellipse(100, 128, 96, 11, fill="#000000", opacity=0.3))
    # heap of loose coins, back to front
    for y, n, spread in ((96, 5, 56), (108, 6, 74), (120, 7, 84), (130, 6, 76)):
        for i in range(n):
            x = 100 - spread + (2 * spread) * (i + 0.5) / n + rng.uniform(-4, 4)
            d.add(_coin_side(d, x, y + rng.uniform(-2, 2), 19, 7, 4))
    # stacks standing on the heap
    for sx, sy, n in ((58, 104, 9), (138, 108, 11), (98, 96, 7)):
        y = sy
        for _ in range(n):
            d.add(_coin_side(d, sx + rng.uniform(-1, 1), y, 20, 7, 5))
            y -= 5
    # a coin lying face up in front and one leaning on a stack
    d.add(g(icon_coin(d, 0, 0, 22), transform="translate(34 118) scale(1 0.5)"))
    d.add(g(icon_coin(d, 0, 0, 25), transform="translate(172 92) rotate(14)"))
    for sx, sy in ((22, 44), (182, 30), (104, 16)):
        d.add(polygon(star_points(sx, sy, 8, 2, 4), fill="#fffbe0"))
    return d.save(os.path.join(root, "ui", "coins_pile.svg"))


def build(root):
    files = [build_dialog(root), build_panel(root)]
    files += build_buttons(root)
    files += build_icons(root)
    files += [build_lobby_bg(root), build_help_bg(root), build_logo(root), build_win_burst(root),
              build_coins_pile(root), build_app_icon(root)]
    return files
