"""Small SVG writing kit for the game's art.

The game rasterises SVG through SDL2_image, which embeds nanosvg. nanosvg
understands only a subset of SVG, so everything here produces just that
subset: basic shapes, paths, groups with transforms, flat colours, opacity
and linear/radial gradients declared in <defs> before they are used. The
writer refuses any other element or attribute so a slip shows up at
generation time instead of as a blank picture in the game.
"""

import math
import os
import xml.etree.ElementTree as ET

ALLOWED_TAGS = {
    "svg", "defs", "g", "path", "rect", "circle", "ellipse", "line",
    "polyline", "polygon", "linearGradient", "radialGradient", "stop",
}

ALLOWED_ATTRS = {
    "xmlns", "width", "height", "viewBox", "id", "transform",
    "x", "y", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2",
    "d", "points", "fill", "stroke", "stroke-width", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "fill-rule", "opacity",
    "fill-opacity", "stroke-opacity", "offset", "stop-color", "stop-opacity",
    "gradientUnits", "gradientTransform", "spreadMethod",
}


def fmt(v):
    """Numbers without exponents and without trailing zeros."""
    if isinstance(v, str):
        return v
    if isinstance(v, int):
        return str(v)
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    if s == "-0":
        s = "0"
    return s


def _attrs(attrs):
    out = []
    for key, value in attrs.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        if name not in ALLOWED_ATTRS:
            raise ValueError("attribute not in the nanosvg subset: " + name)
        out.append('%s="%s"' % (name, fmt(value)))
    return (" " + " ".join(out)) if out else ""


def el(tag, **attrs):
    if tag not in ALLOWED_TAGS:
        raise ValueError("element not in the nanosvg subset: " + tag)
    return "<%s%s/>" % (tag, _attrs(attrs))


def g(children, **attrs):
    if isinstance(children, str):
        children = [children]
    return "<g%s>%s</g>" % (_attrs(attrs), "".join(children))


def rect(x, y, w, h, **a):
    return el("rect", x=x, y=y, width=w, height=h, **a)


def circle(cx, cy, r, **a):
    return el("circle", cx=cx, cy=cy, r=r, **a)


def ellipse(cx, cy, rx, ry, **a):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **a)


def line(x1, y1, x2, y2, **a):
    return el("line", x1=x1, y1=y1, x2=x2, y2=y2, **a)


def path(d, **a):
    return el("path", d=d, **a)


def pts(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def polygon(points, **a):
    return el("polygon", points=pts(points), **a)


def polyline(points, **a):
    return el("polyline", points=pts(points), **a)


# ---------------------------------------------------------------- geometry

def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    out = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def ring_path(cx, cy, r_out, r_in):
    """Annulus as one path; draw with fill-rule evenodd."""
    def circ(r):
        return ("M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z" % (
            fmt(cx - r), fmt(cy), fmt(r), fmt(r), fmt(cx + r), fmt(cy),
            fmt(r), fmt(r), fmt(cx - r), fmt(cy)))
    return circ(r_out) + " " + circ(r_in)


def wedge_path(cx, cy, r_in, r_out, a0, a1):
    """Ring sector between angles a0 and a1 (degrees, clockwise from +x)."""
    def p(r, a):
        t = math.radians(a)
        return cx + r * math.cos(t), cy + r * math.sin(t)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    x0, y0 = p(r_out, a0)
    x1, y1 = p(r_out, a1)
    if r_in <= 0:
        return "M%s %s L%s %s A%s %s 0 %d 1 %s %s Z" % (
            fmt(cx), fmt(cy), fmt(x0), fmt(y0), fmt(r_out), fmt(r_out), large, fmt(x1), fmt(y1))
    x2, y2 = p(r_in, a1)
    x3, y3 = p(r_in, a0)
    return "M%s %s A%s %s 0 %d 1 %s %s L%s %s A%s %s 0 %d 0 %s %s Z" % (
        fmt(x0), fmt(y0), fmt(r_out), fmt(r_out), large, fmt(x1), fmt(y1),
        fmt(x2), fmt(y2), fmt(r_in), fmt(r_in), large, fmt(x3), fmt(y3))


def round_rect_path(x, y, w, h, r):
    return ("M%s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s H%s "
            "A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s Z") % tuple(fmt(v) for v in (
                x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h,
                x + r, r, r, x, y + h - r, y + r, r, r, x + r, y))


# ---------------------------------------------------------------- colours

def _rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex(tuple(ra[i] + (rb[i] - ra[i]) * t for i in range(3)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


# ---------------------------------------------------------------- document

class Svg:
    """One picture: gradients go to <defs>, shapes to the body, in order."""

    def __init__(self, width, height, name="art"):
        self.w = width
        self.h = height
        self.defs = []
        self.body = []
        self._n = 0
        self._prefix = "".join(ch for ch in name if ch.isalnum())[:6] or "g"

    def _id(self):
        self._n += 1
        return "%s%d" % (self._prefix, self._n)

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else None
            out.append(el("stop", offset=off, stop_color=col,
                          stop_opacity=None if op is None else op))
        return "".join(out)

    @staticmethod
    def _box(v, user):
        # nanosvg maps bounding-box gradient coordinates only when they are
        # written as percentages; a bare "1" would be read as user units.
        if user or isinstance(v, str):
            return v
        return fmt(v * 100.0) + "%"

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False, transform=None):
        gid = self._id()
        x1, y1, x2, y2 = (self._box(v, user) for v in (x1, y1, x2, y2))
        attrs = _attrs(dict(id=gid, x1=x1, y1=y1, x2=x2, y2=y2,
                            gradientUnits="userSpaceOnUse" if user else None,
                            gradientTransform=transform))
        self.defs.append("<linearGradient%s>%s</linearGradient>" % (attrs, self._stops(stops)))
        return "url(#%s)" % gid

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, user=False, transform=None):
        gid = self._id()
        cx, cy, r = (self._box(v, user) for v in (cx, cy, r))
        attrs = _attrs(dict(id=gid, cx=cx, cy=cy, r=r,
                            gradientUnits="userSpaceOnUse" if user else None,
                            gradientTransform=transform))
        self.defs.append("<radialGradient%s>%s</radialGradient>" % (attrs, self._stops(stops)))
        return "url(#%s)" % gid

    def erad(self, stops, cx, cy, rx, ry):
        """Elliptical radial gradient in user space. nanosvg sizes a
        bounding-box radial gradient by the box's diagonal, so a wide shape
        would get a round gradient with a hard edge; a scaled unit circle
        gives a true ellipse."""
        gid = self._id()
        attrs = _attrs(dict(id=gid, cx=0, cy=0, r=1, gradientUnits="userSpaceOnUse",
                            gradientTransform="translate(%s %s) scale(%s %s)" % (fmt(cx), fmt(cy), fmt(rx), fmt(ry))))
        self.defs.append("<radialGradient%s>%s</radialGradient>" % (attrs, self._stops(stops)))
        return "url(#%s)" % gid

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.add(*it)
            else:
                self.body.append(it)
        return self

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">' % (
            fmt(self.w), fmt(self.h), fmt(self.w), fmt(self.h))
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return head + defs + "".join(self.body) + "</svg>\n"

    def save(self, path):
        data = self.text()
        check_subset(data, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="ascii") as f:
            f.write(data)
        return path


def check_subset(data, where="svg"):
    """Parse the document and refuse anything nanosvg would not draw."""
    root = ET.fromstring(data)
    seen_ids = set()

    def local(tag):
        return tag.split("}", 1)[-1]

    if local(root.tag) != "svg" or not root.get("viewBox") or not root.get("width") or not root.get("height"):
        raise ValueError(where + ": svg needs viewBox, width and height")
    for node in root.iter():
        tag = local(node.tag)
        if tag not in ALLOWED_TAGS:
            raise ValueError("%s: element <%s> outside the subset" % (where, tag))
        for key, value in node.attrib.items():
            if local(key) not in ALLOWED_ATTRS:
                raise ValueError("%s: attribute %s outside the subset" % (where, key))
            if "url(#" in value:
                ref = value.split("url(#", 1)[1].split(")", 1)[0]
                if ref not in seen_ids:
                    raise ValueError("%s: %s used before its definition" % (where, ref))
        if node.get("id"):
            seen_ids.add(node.get("id"))
        if tag in ("linearGradient", "radialGradient") and node.get("gradientUnits") != "userSpaceOnUse":
            for key in ("x1", "y1", "x2", "y2", "cx", "cy", "r"):
                v = node.get(key)
                if v is not None and not v.endswith("%"):
                    raise ValueError("%s: bounding-box gradient %s=%s must be a percentage" % (where, key, v))
