"""Faces and busts shared by the avatars, the opponents and the court cards.

A head is drawn in its own coordinates: centre (0, 0), half width 21, crown
at y -27, chin at y +24. Callers place it with a translate/scale group.
"""

import math

from svgkit import g, path, circle, ellipse, rect, polygon, darken, lighten, mix, fmt

SKIN = {
    "porcelain": "#fde3cf",
    "light": "#f6d2b4",
    "wheat": "#eebf93",
    "tan": "#d9a273",
    "olive": "#c68d5e",
    "brown": "#a76c45",
    "deep": "#7d4a2c",
    "ebony": "#5c3520",
}

HAIR = {
    "black": "#1d1714",
    "dark": "#3a2519",
    "brown": "#6b4226",
    "auburn": "#9a4524",
    "ginger": "#c8652b",
    "blonde": "#e2b866",
    "sandy": "#c59a5c",
    "grey": "#b8b4ae",
    "white": "#eceae6",
}


def _skin_fill(d, skin):
    return d.lin([(0, lighten(skin, 0.12)), (1, darken(skin, 0.06))], 0, 0, 0, 1)


def head_back(d, p):
    """Hair or cloth that sits behind the head and neck."""
    style = p.get("hair", "short")
    col = p.get("hair_col", HAIR["dark"])
    fill = d.lin([(0, lighten(col, 0.12)), (1, darken(col, 0.15))])
    out = []
    if style == "long":
        out.append(path("M-25 -6 C-29 -33 29 -33 25 -6 C26 12 30 30 29 42 C18 47 -18 47 -29 42 "
                        "C-30 30 -26 12 -25 -6 Z", fill=fill))
    elif style == "wavy":
        out.append(path("M-25 -6 C-29 -33 29 -33 25 -6 C27 8 33 18 29 30 C33 38 28 46 20 46 "
                        "L-20 46 C-28 46 -33 38 -29 30 C-33 18 -27 8 -25 -6 Z", fill=fill))
    elif style == "bob":
        out.append(path("M-25 -4 C-29 -33 29 -33 25 -4 C26 6 27 14 26 20 C18 23 -18 23 -26 20 "
                        "C-27 14 -26 6 -25 -4 Z", fill=fill))
    elif style == "afro":
        bumps = [(-22, -18), (-12, -28), (0, -31), (12, -28), (22, -18), (27, -5), (25, 9),
                 (-27, -5), (-25, 9), (-6, -30), (6, -30)]
        out.append(ellipse(0, -8, 29, 27, fill=fill))
        out += [circle(x, y, 10, fill=fill) for x, y in bumps]
    elif style == "ponytail":
        out.append(path("M18 -20 C34 -20 36 4 30 22 C28 30 22 34 20 30 C26 16 26 -4 14 -14 Z", fill=fill))
    elif style == "bun":
        out.append(circle(0, -31, 10, fill=fill))
        out.append(ellipse(-3, -34, 4, 2.5, fill=lighten(col, 0.25), opacity=0.5))
    elif style == "hijab":
        cloth = p.get("cloth", "#2f8f83")
        cfill = d.lin([(0, lighten(cloth, 0.15)), (1, darken(cloth, 0.12))])
        out.append(path("M-28 -2 C-31 -38 31 -38 28 -2 C28 18 26 30 20 40 L-20 40 C-26 30 -28 18 -28 -2 Z",
                        fill=cfill))
    elif style == "ghutra":
        out.append(path("M-27 -6 C-30 -36 30 -36 27 -6 L31 40 L-31 40 Z", fill="#f4f4f0"))
        out.append(path("M-27 -6 L-31 40 L-24 40 L-21 4 Z", fill="#dcdcd4"))
        out.append(path("M27 -6 L31 40 L24 40 L21 4 Z", fill="#dcdcd4"))
    return out


def head(d, p):
    """Ears, face, hair front, features, accessories."""
    skin = p.get("skin", SKIN["light"])
    style = p.get("hair", "short")
    col = p.get("hair_col", HAIR["dark"])
    female = p.get("female", False)
    hair_fill = d.lin([(0, lighten(col, 0.14)), (1, darken(col, 0.12))])
    shade = darken(skin, 0.18)
    out = []

    # ears
    if style not in ("hijab", "ghutra"):
        for sx in (-1, 1):
            out.append(ellipse(21 * sx, 2, 4.6, 6.6, fill=skin))
            out.append(ellipse(21.5 * sx, 2.5, 2.2, 3.6, fill=shade, opacity=0.45))
    # face
    out.append(path("M-21 -4 C-21 -29 21 -29 21 -4 C21 13 11 24 0 24 C-11 24 -21 13 -21 -4 Z",
                    fill=_skin_fill(d, skin)))
    # hair front
    out += hair_front(d, p, hair_fill, col)
    # brows
    brow = darken(col, 0.2) if style not in ("hijab", "ghutra", "turban") else darken(HAIR["dark"], 0.1)
    if p.get("brow_col"):
        brow = p["brow_col"]
    bw = 1.5 if female else 2.1
    out.append(path("M-13 -7 Q-8.5 -10.5 -3.5 -7.6", fill="none", stroke=brow, stroke_width=bw,
                    stroke_linecap="round"))
    out.append(path("M13 -7 Q8.5 -10.5 3.5 -7.6", fill="none", stroke=brow, stroke_width=bw,
                    stroke_linecap="round"))
    # eyes
    for sx in (-1, 1):
        out.append(ellipse(8 * sx, 1, 2.7, 3.3, fill="#2a1c16"))
        out.append(circle(8 * sx + 0.9, -0.2, 1.05, fill="#ffffff"))
        if female:
            out.append(path("M%s -1.5 L%s -3.6" % (fmt(10.3 * sx), fmt(12.4 * sx)), stroke="#2a1c16",
                            stroke_width=1.1, stroke_linecap="round"))
    # cheeks
    for sx in (-1, 1):
        out.append(ellipse(12.5 * sx, 10, 4.2, 2.6, fill="#ff6f6f", opacity=0.22 if not female else 0.3))
    # nose
    out.append(path("M0.5 3 Q3 8.5 -1 9.6", fill="none", stroke=shade, stroke_width=1.5,
                    stroke_linecap="round"))
    # facial hair below the mouth first, moustache over it
    if p.get("beard"):
        bc = p.get("beard_col", col)
        out.append(path("M-21 -1 C-20 16 -11 27 0 27 C11 27 20 16 21 -1 C18 8 16 12 10 12 "
                        "C6 11 -6 11 -10 12 C-16 12 -18 8 -21 -1 Z",
                        fill=d.lin([(0, lighten(bc, 0.1)), (1, darken(bc, 0.15))])))
    elif p.get("goatee"):
        bc = p.get("beard_col", col)
        out.append(path("M-6 17.5 C-6 25 6 25 6 17.5 C4 20 -4 20 -6 17.5 Z", fill=bc))
    elif p.get("stubble"):
        out.append(path("M-20 2 C-19 16 -10 24 0 24 C10 24 19 16 20 2 C17 11 12 14 0 14 C-12 14 -17 11 -20 2 Z",
                        fill=darken(skin, 0.35), opacity=0.22))
    # mouth: an open, friendly smile
    lip = p.get("lip", "#c0504d" if female else "#8e2e2c")
    out.append(path("M-7 13 Q0 21.5 7 13 Q0 15 -7 13 Z", fill="#7a2424"))
    out.append(path("M-5.6 13.7 Q0 15.2 5.6 13.7 L5 14.6 Q0 16.2 -5 14.6 Z", fill="#ffffff"))
    out.append(path("M-7 13 Q0 21.5 7 13", fill="none", stroke=lip, stroke_width=1.2 if female else 0.8,
                    stroke_linecap="round"))
    if p.get("moustache"):
        mc = p.get("beard_col", col)
        out.append(path("M-9 12.4 C-6 8.5 -2 9.4 0 10.8 C2 9.4 6 8.5 9 12.4 C6 11.6 3 12 0 12.8 "
                        "C-3 12 -6 11.6 -9 12.4 Z", fill=mc))
    if p.get("freckles"):
        for x, y in ((-13, 6), (-10, 8), (-15, 9), (13, 6), (10, 8), (15, 9)):
            out.append(circle(x, y, 0.7, fill=darken(skin, 0.35), opacity=0.6))
    if p.get("bindi"):
        out.append(circle(0, -8.5, 1.5, fill="#d4142a"))
    if p.get("earrings") and style not in ("hijab", "ghutra"):
        for sx in (-1, 1):
            out.append(circle(21.5 * sx, 10.5, 2.1, fill="#f2c14e", stroke="#b8861d", stroke_width=0.6))
    if p.get("flower"):
        fx, fy = 16, -20
        for k in range(5):
            a = math.radians(k * 72 - 90)
            out.append(circle(fx + 3.2 * math.cos(a), fy + 3.2 * math.sin(a), 2.6, fill="#ff8fb8"))
        out.append(circle(fx, fy, 1.7, fill="#ffd23f"))
    if p.get("glasses"):
        gc = p.get("glasses_col", "#2b2b33")
        for sx in (-1, 1):
            out.append(rect(8 * sx - 6, -3.5, 12, 9, rx=3.5, fill="#ffffff", fill_opacity=0.18,
                            stroke=gc, stroke_width=1.5))
        out.append(path("M-2 -0.5 Q0 -2 2 -0.5", fill="none", stroke=gc, stroke_width=1.4))
        out.append(path("M-14 -1 L-20.5 -3 M14 -1 L20.5 -3", stroke=gc, stroke_width=1.4))
    return out


def hair_front(d, p, hair_fill, col):
    style = p.get("hair", "short")
    hl = lighten(col, 0.35)
    out = []
    if style == "short":
        out.append(path("M-22.5 -1 C-25 -24 -12 -33 2 -32 C17 -32 26 -22 22.5 -1 C21 -9 19 -13 15 -16 "
                        "C7 -11 -5 -11 -13 -18 C-17 -14 -20 -8 -22.5 -1 Z", fill=hair_fill))
        out.append(path("M-6 -27 C0 -29 8 -28 12 -25", fill="none", stroke=hl, stroke_width=1.6,
                        stroke_linecap="round", opacity=0.5))
    elif style == "quiff":
        out.append(path("M-22.5 -2 C-25 -22 -16 -31 -4 -33 C2 -38 14 -38 20 -30 C25 -24 25 -12 22.5 -2 "
                        "C21 -9 19 -13 15 -17 C9 -15 2 -15 -4 -19 C-9 -15 -14 -14 -17 -16 C-20 -11 -21 -7 -22.5 -2 Z",
                        fill=hair_fill))
        out.append(path("M0 -33 C6 -35 12 -34 16 -30", fill="none", stroke=hl, stroke_width=1.8,
                        stroke_linecap="round", opacity=0.5))
    elif style == "buzz":
        out.append(path("M-21.5 -5 C-22 -27 22 -27 21.5 -5 C20 -12 18 -16 14 -18 C6 -15 -6 -15 -14 -18 "
                        "C-18 -16 -20 -12 -21.5 -5 Z", fill=hair_fill, opacity=0.9))
    elif style in ("long", "wavy"):
        out.append(path("M-23 2 C-25 -24 -8 -34 4 -32 C18 -31 26 -20 23 2 C21 -8 19 -13 13 -18 "
                        "C6 -10 -8 -7 -17 -13 C-20 -9 -22 -4 -23 2 Z", fill=hair_fill))
        out.append(path("M-4 -29 C4 -31 12 -28 16 -23", fill="none", stroke=hl, stroke_width=1.8,
                        stroke_linecap="round", opacity=0.45))
    elif style == "bob":
        out.append(path("M-23 4 C-26 -24 -10 -33 0 -32 C10 -33 26 -24 23 4 C22 -4 21 -9 19 -13 "
                        "C10 -9 -10 -9 -19 -13 C-21 -9 -22 -4 -23 4 Z", fill=hair_fill))
        out.append(path("M-10 -28 C-2 -30 8 -29 14 -25", fill="none", stroke=hl, stroke_width=1.8,
                        stroke_linecap="round", opacity=0.45))
    elif style == "afro":
        out.append(path("M-22 -2 C-24 -20 -14 -28 0 -28 C14 -28 24 -20 22 -2 C20 -10 16 -14 10 -15 "
                        "C4 -13 -4 -13 -10 -15 C-16 -14 -20 -10 -22 -2 Z", fill=hair_fill))
    elif style in ("ponytail", "bun"):
        out.append(path("M-22 0 C-24 -25 -10 -32 0 -32 C10 -32 24 -25 22 0 C21 -8 19 -13 15 -17 "
                        "C8 -13 -8 -13 -15 -17 C-19 -13 -21 -8 -22 0 Z", fill=hair_fill))
        out.append(path("M-8 -28 C-2 -30 6 -30 12 -27", fill="none", stroke=hl, stroke_width=1.6,
                        stroke_linecap="round", opacity=0.45))
        if style == "ponytail":
            out.append(ellipse(19, -19, 3.2, 2.4, fill=p.get("tie", "#ff5d8f"), transform="rotate(40 19 -19)"))
    elif style == "hijab":
        cloth = p.get("cloth", "#2f8f83")
        out.append(path("M-24 6 C-27 -30 27 -30 24 6 C22 -4 20 -10 16 -15 C8 -19 -8 -19 -16 -15 "
                        "C-20 -10 -22 -4 -24 6 Z", fill=lighten(cloth, 0.1)))
        out.append(path("M-16 -15 C-8 -19 8 -19 16 -15", fill="none", stroke=darken(cloth, 0.2),
                        stroke_width=1.2))
        out.append(path("M-24 6 C-23 20 -14 30 0 30 C14 30 23 20 24 6 C22 18 12 27 0 27 C-12 27 -22 18 -24 6 Z",
                        fill=cloth))
    elif style == "ghutra":
        out.append(path("M-24 2 C-26 -30 26 -30 24 2 C22 -6 20 -12 16 -16 C8 -19 -8 -19 -16 -16 "
                        "C-20 -12 -22 -6 -24 2 Z", fill="#ffffff"))
        out.append(path("M-16 -16 C-8 -19 8 -19 16 -16", fill="none", stroke="#d8d8d0", stroke_width=1.2))
        # the agal: two cords round the crown, the far side thinner
        for dy in (0.0, 3.6):
            out.append(path("M-21 %s C-12 %s 12 %s 21 %s" % (fmt(-21 + dy), fmt(-28 + dy), fmt(-28 + dy), fmt(-21 + dy)),
                            fill="none", stroke="#2a2a30", stroke_width=1.6))
            out.append(path("M-22 %s C-12 %s 12 %s 22 %s" % (fmt(-20 + dy), fmt(-13 + dy), fmt(-13 + dy), fmt(-20 + dy)),
                            fill="none", stroke="#1d1d22", stroke_width=2.8, stroke_linecap="round"))
    elif style == "turban":
        cloth = p.get("cloth", "#e07b1a")
        tf = d.lin([(0, lighten(cloth, 0.2)), (1, darken(cloth, 0.1))])
        out.append(path("M-23 -4 C-28 -28 -14 -42 0 -42 C14 -42 28 -28 23 -4 C20 -11 14 -14 0 -14 "
                        "C-14 -14 -20 -11 -23 -4 Z", fill=tf))
        out.append(path("M-21 -12 C-12 -22 6 -34 18 -30", fill="none", stroke=darken(cloth, 0.22),
                        stroke_width=1.6, stroke_linecap="round"))
        out.append(path("M-20 -20 C-10 -30 6 -40 14 -37", fill="none", stroke=darken(cloth, 0.22),
                        stroke_width=1.4, stroke_linecap="round"))
        out.append(path("M21 -12 C12 -22 -2 -28 -10 -26", fill="none", stroke=lighten(cloth, 0.35),
                        stroke_width=1.4, stroke_linecap="round", opacity=0.8))
    elif style == "bald":
        out.append(ellipse(-7, -20, 6, 3, fill="#ffffff", opacity=0.2))
        out.append(path("M-21.5 -2 C-22 -8 -21 -11 -19 -13 L-17 -4 Z M21.5 -2 C22 -8 21 -11 19 -13 L17 -4 Z",
                        fill=hair_fill))
    return out


def front_locks(d, p):
    """Strands that fall over the shoulders in front of the clothes."""
    style = p.get("hair", "short")
    col = p.get("hair_col", HAIR["dark"])
    fill = d.lin([(0, lighten(col, 0.1)), (1, darken(col, 0.18))])
    out = []
    if style == "long":
        out.append(path("M-23 0 C-24 14 -22 30 -27 44 C-22 46 -18 44 -16 40 C-18 28 -18 14 -17 4 Z", fill=fill))
        out.append(path("M23 0 C24 14 22 30 27 44 C22 46 18 44 16 40 C18 28 18 14 17 4 Z", fill=fill))
    elif style == "wavy":
        out.append(path("M-23 0 C-26 12 -20 22 -25 32 C-28 40 -22 48 -16 44 C-20 36 -14 28 -17 18 "
                        "C-19 12 -17 6 -17 4 Z", fill=fill))
        out.append(path("M23 0 C26 12 20 22 25 32 C28 40 22 48 16 44 C20 36 14 28 17 18 "
                        "C19 12 17 6 17 4 Z", fill=fill))
    elif style == "hijab":
        cloth = p.get("cloth", "#2f8f83")
        out.append(path("M-20 30 C-10 38 10 38 20 30 L24 46 L-24 46 Z", fill=darken(cloth, 0.08)))
    return out


def bust(d, p, fx, fy, radius):
    """Body under the head, in head coordinates; the clothes end on the
    frame circle (fx, fy, radius) so nothing spills outside the portrait."""
    cx, cy = 0.0, 0.0
    skin = p.get("skin", SKIN["light"])
    cloth = p.get("shirt", "#3a7bd5")
    out = []
    yb = cy + 42
    dx = math.sqrt(max(radius * radius - (yb - fy) ** 2, 0.0))
    xl, xr = fx - dx, fx + dx
    neck_fill = d.lin([(0, darken(skin, 0.2)), (0.6, darken(skin, 0.05))])
    out.append(path("M%s %s L%s %s L%s %s L%s %s Z" % (fmt(cx - 9), fmt(cy + 4), fmt(cx - 9), fmt(cy + 30),
                                                        fmt(cx + 9), fmt(cy + 30), fmt(cx + 9), fmt(cy + 4)),
                    fill=neck_fill))
    body_fill = d.lin([(0, lighten(cloth, 0.12)), (1, darken(cloth, 0.2))])
    body = ("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s A%s %s 0 0 1 %s %s Z" % tuple(
        fmt(v) for v in (xl, yb, xl + 2, yb - 10, cx - 30, cy + 22, cx - 14, cy + 20,
                         cx + 14, cy + 20, cx + 30, cy + 22, xr - 2, yb - 10, xr, yb,
                         radius, radius, xl, yb)))
    out.append(path(body, fill=body_fill))
    neck = p.get("neck", "round")
    trim = p.get("trim", darken(cloth, 0.25))
    if neck == "v":
        out.append(path("M%s %s L%s %s L%s %s Z" % (fmt(cx - 13), fmt(cy + 20), fmt(cx), fmt(cy + 38),
                                                   fmt(cx + 13), fmt(cy + 20)), fill=darken(skin, 0.05)))
        out.append(path("M%s %s L%s %s L%s %s" % (fmt(cx - 13), fmt(cy + 20), fmt(cx), fmt(cy + 38),
                                                 fmt(cx + 13), fmt(cy + 20)), fill="none", stroke=trim,
                        stroke_width=2.2, stroke_linejoin="round"))
    elif neck == "collar":
        out.append(path("M%s %s L%s %s L%s %s Z" % (fmt(cx - 10), fmt(cy + 20), fmt(cx), fmt(cy + 31),
                                                   fmt(cx + 10), fmt(cy + 20)), fill=darken(skin, 0.08)))
        col = p.get("collar", "#ffffff")
        out.append(path("M%s %s L%s %s L%s %s L%s %s Z" % (fmt(cx - 12), fmt(cy + 18), fmt(cx), fmt(cy + 31),
                                                          fmt(cx - 6), fmt(cy + 35), fmt(cx - 16), fmt(cy + 23)),
                        fill=col))
        out.append(path("M%s %s L%s %s L%s %s L%s %s Z" % (fmt(cx + 12), fmt(cy + 18), fmt(cx), fmt(cy + 31),
                                                          fmt(cx + 6), fmt(cy + 35), fmt(cx + 16), fmt(cy + 23)),
                        fill=col))
        for k in range(3):
            out.append(circle(cx, cy + 39 + k * 7, 1.3, fill=darken(cloth, 0.35)))
    elif neck == "blazer":
        shirt = p.get("collar", "#ffffff")
        out.append(path("M%s %s L%s %s L%s %s Z" % (fmt(cx - 14), fmt(cy + 20), fmt(cx), fmt(cy + 58),
                                                   fmt(cx + 14), fmt(cy + 20)), fill=shirt))
        out.append(path("M%s %s L%s %s L%s %s Z" % (fmt(cx - 3), fmt(cy + 28), fmt(cx), fmt(cy + 56),
                                                   fmt(cx + 3), fmt(cy + 28)), fill=p.get("tie", "#b3202a")))
        out.append(path("M%s %s L%s %s L%s %s Z" % (fmt(cx - 3.5), fmt(cy + 22), fmt(cx + 3.5), fmt(cy + 22),
                                                   fmt(cx), fmt(cy + 29)), fill=darken(p.get("tie", "#b3202a"), 0.2)))
        lap = darken(cloth, 0.15)
        out.append(path("M%s %s L%s %s L%s %s L%s %s Z" % (fmt(cx - 14), fmt(cy + 20), fmt(cx - 2), fmt(cy + 56),
                                                          fmt(cx - 10), fmt(cy + 40), fmt(cx - 19), fmt(cy + 24)),
                        fill=lap))
        out.append(path("M%s %s L%s %s L%s %s L%s %s Z" % (fmt(cx + 14), fmt(cy + 20), fmt(cx + 2), fmt(cy + 56),
                                                          fmt(cx + 10), fmt(cy + 40), fmt(cx + 19), fmt(cy + 24)),
                        fill=lap))
    elif neck == "kurta":
        out.append(path("M%s %s Q%s %s %s %s Z" % (fmt(cx - 11), fmt(cy + 20), fmt(cx), fmt(cy + 30),
                                                  fmt(cx + 11), fmt(cy + 20)), fill=darken(skin, 0.06)))
        out.append(path("M%s %s Q%s %s %s %s" % (fmt(cx - 11), fmt(cy + 20), fmt(cx), fmt(cy + 30),
                                                fmt(cx + 11), fmt(cy + 20)), fill="none", stroke=trim,
                        stroke_width=2.4))
        out.append(path("M%s %s L%s %s" % (fmt(cx), fmt(cy + 29), fmt(cx), fmt(cy + 50)), stroke=trim,
                        stroke_width=1.6))
        for k in range(3):
            out.append(circle(cx + 2.5, cy + 34 + k * 6, 1.2, fill="#f2c14e"))
    elif neck == "saree":
        out.append(path("M%s %s Q%s %s %s %s Z" % (fmt(cx - 11), fmt(cy + 20), fmt(cx), fmt(cy + 28),
                                                  fmt(cx + 11), fmt(cy + 20)), fill=darken(skin, 0.06)))
        drape = p.get("drape", "#f2c14e")
        out.append(path("M10 20 C6 32 -6 42 -22 48 L-13 53 C0 46 13 36 21 22 Z",
                        fill=drape, opacity=0.92))
        out.append(path("M20.5 22.5 C13 35 1 45 -13.5 52.5", fill="none", stroke="#fff0a8",
                        stroke_width=1.4, opacity=0.8))
    else:  # round neck tee
        out.append(path("M%s %s Q%s %s %s %s Z" % (fmt(cx - 11), fmt(cy + 20), fmt(cx), fmt(cy + 29),
                                                  fmt(cx + 11), fmt(cy + 20)), fill=darken(skin, 0.06)))
        out.append(path("M%s %s Q%s %s %s %s" % (fmt(cx - 11), fmt(cy + 20), fmt(cx), fmt(cy + 29),
                                                fmt(cx + 11), fmt(cy + 20)), fill="none", stroke=trim,
                        stroke_width=2.4))
    if p.get("necklace"):
        out.append(path("M%s %s Q%s %s %s %s" % (fmt(cx - 12), fmt(cy + 21), fmt(cx), fmt(cy + 33),
                                                fmt(cx + 12), fmt(cy + 21)), fill="none", stroke="#f2c14e",
                        stroke_width=1.4))
        out.append(circle(cx, cy + 32.5, 2, fill="#f2c14e"))
    return out


def portrait(d, p, size=128):
    """A full round avatar: coloured backdrop, bust, head, gold rim."""
    c = size / 2.0
    r = c - 4
    bg = p.get("bg", "#4a6fd8")
    out = [circle(c, c, c - 0.5, fill=d.lin([(0, "#fff1b8"), (0.5, "#e8b43c"), (1, "#9a6a12")]))]
    out.append(circle(c, c, r, fill=d.rad([(0, lighten(bg, 0.35)), (0.7, bg), (1, darken(bg, 0.3))],
                                           0.5, 0.38, 0.62)))
    # soft light rays on the backdrop
    out.append(circle(c, c - 10, r * 0.62, fill="#ffffff", opacity=0.08))
    k = p.get("scale", 1.18) * size / 128.0
    hx, hy = c, c - 8 * size / 128.0
    body = head_back(d, p) + bust(d, p, (c - hx) / k, (c - hy) / k, r / k) + head(d, p) + front_locks(d, p)
    out.append(g(body, transform="translate(%s %s) scale(%s)" % (fmt(hx), fmt(hy), fmt(k))))
    out.append(circle(c, c, r, fill="none", stroke="#ffffff", stroke_width=1.2, opacity=0.55))
    return out
