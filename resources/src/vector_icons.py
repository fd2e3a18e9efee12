#!/usr/bin/env python3
"""The small icons and menu pictures at twice their size, from vector forms.

Each icon of pixelart.txt has a vector form here, drawn in the units of its
pixel grid (one unit is one pixel of the 1x icon), so the 2x picture has the
same shapes and colours as the 1x one with the finer detail that twice the
pixels allow: round curves, thin lines, an at sign with its loop.  The forms
are rendered with rsvg-convert at twice the grid's size and get the same kind
of soft drop shadow as the 1x icons, one unit to the lower right.

Usage: vector_icons.py OUTDIR [NAME ...]     (NAME as in pixelart.txt: copy_16.png)
Writes NAME with "@2x" before its extension: copy_16@2x.png.
"""
import io
import math
import os
import subprocess
import sys

import numpy as np
from PIL import Image, ImageFilter

OUTLINE = 0.7   # outer outlines, in grid units (1.4 pixels at 2x)
THIN = 0.5      # inner lines (one pixel at 2x)


def stroke(color, width=OUTLINE):
    return ('stroke="#%s" stroke-width="%g" stroke-linejoin="round" '
            'stroke-linecap="round"' % (color, width))


def gradient(ident, stops, x2=0, y2=1):
    s = "".join('<stop offset="%g" stop-color="#%s"/>' % (o, c) for o, c in stops)
    return ('<linearGradient id="%s" x1="0" y1="0" x2="%g" y2="%g">%s</linearGradient>'
            % (ident, x2, y2, s))


def lines(rows, color, width=THIN):
    """Horizontal text lines: (y, x0, x1) in grid units."""
    return "".join('<path d="M%g %g H%g" stroke="#%s" stroke-width="%g" '
                   'stroke-linecap="round"/>' % (x0, y, x1, color, width)
                   for y, x0, x1 in rows)


# ------------------------------------------------------------ copy
def copy(size):
    if size == 16:
        back, back_lines = (1.35, 0.35, 7.3, 10.3), [(2.5, 3, 6.5), (4.5, 3, 4.4),
                                                    (6.5, 3, 4.4), (8.5, 3, 4.4)]
        front = (5.35, 4.35, 10.5, 13.65, 14.65)   # left, top, fold x, right, bottom
        front_lines = [(6.5, 7, 9.5), (8.5, 7, 11.5), (10.5, 7, 11.5), (12.5, 7, 10.5)]
    else:
        back, back_lines = (2.35, 1.35, 10.3, 14.3), [(3.5, 4, 9.5), (5.5, 4, 6.5),
                                                     (7.5, 4, 6.5), (9.5, 4, 6.5),
                                                     (11.5, 4, 6.5), (13.5, 4, 6.5)]
        front = (7.35, 5.35, 14.5, 18.65, 20.65)
        front_lines = [(7.5, 9, 12.5), (9.5, 9, 15.5), (11.5, 9, 16.5), (13.5, 9, 16.5),
                       (15.5, 9, 16.5), (17.5, 9, 14.5)]
    bx, by, bw, bh = back
    l, t, fx, r, b = front
    return (
        '<defs>%s%s</defs>' % (
            gradient("bp", [(0, "f4f4f2"), (1, "d8d8d4")]),
            gradient("fp", [(0, "ffffff"), (1, "ececea")]))
        + '<rect x="%g" y="%g" width="%g" height="%g" rx="0.6" fill="url(#bp)" %s/>'
        % (bx, by, bw, bh, stroke("3a3a3a"))
        + lines(back_lines, "9a9a98")
        + '<path d="M%g %g H%g L%g %g V%g H%g Z" fill="url(#fp)" %s/>'
        % (l, t, fx, r, t + (r - fx), b, l, stroke("3a3a3a"))
        + '<path d="M%g %g V%g H%g Z" fill="#cdcdca" %s/>'
        % (fx, t, t + (r - fx), r, stroke("3a3a3a"))
        + lines(front_lines, "9a9a98"))


# ------------------------------------------------------------ open (book)
def at_sign(cx, cy, r, width):
    """An at sign: a small ring with a stem, the stroke going on round the outside."""
    ri = r * 0.42
    return (
        '<g fill="none" stroke="#ffd040" stroke-width="%g" stroke-linecap="round">'
        '<circle cx="%g" cy="%g" r="%g"/>'
        '<path d="M%g %g V%g Q%g %g %g %g Q%g %g %g %g A%g %g 0 1 0 %g %g"/>'
        '</g>' % (
            width, cx, cy, ri,
            cx + ri, cy - ri, cy + ri * 0.6,
            cx + ri, cy + ri * 1.6, cx + ri + r * 0.3, cy + ri * 1.6,
            cx + r, cy + ri * 1.6, cx + r, cy,
            r, r, cx + r * 0.55, cy + r * 0.84))


def book(size):
    if size == 16:
        cover = (0.35, 0.35, 11.3, 14.3)          # x, y, w, h of the cover
        pages = (11.65, 1.35, 1.7, 13.3)          # the page block at the right
        spine = 1.0
        tabs = [(3, "e83828"), (6, "ffd820"), (10, "40c040")]
        tab_x, tab_w, tab_h = 13.6, 1.4, 2
        at = (6.5, 7.5, 2.9, 0.75)
        highlight = 1.4
    else:
        cover = (1.35, 1.35, 14.3, 19.3)
        pages = (15.65, 2.35, 2.7, 18.3)
        spine = 2.0
        tabs = [(4, "e83828"), (8, "ffd820"), (12, "40c040"), (16, "ff8c20")]
        tab_x, tab_w, tab_h = 18.6, 2.4, 2
        at = (9.5, 10.5, 3.9, 0.95)
        highlight = 2.4
    x, y, w, h = cover
    px, py, pw, ph = pages
    out = '<defs>%s%s</defs>' % (
        gradient("cv", [(0, "3a72d0"), (0.5, "2f64c0"), (1, "234c98")]),
        gradient("pg", [(0, "fcfcfa"), (1, "c8c8c4")], x2=1, y2=0))
    for ty, col in tabs:
        out += ('<rect x="%g" y="%g" width="%g" height="%g" rx="0.5" fill="#%s" %s/>'
                % (tab_x - 0.8, ty, tab_w + 0.8, tab_h, col, stroke("10244e", 0.4)))
    out += ('<rect x="%g" y="%g" width="%g" height="%g" fill="url(#pg)" %s/>'
            % (px, py, pw, ph, stroke("10244e")))
    out += ('<rect x="%g" y="%g" width="%g" height="%g" rx="0.7" fill="url(#cv)" %s/>'
            % (x, y, w, h, stroke("10244e")))
    out += ('<rect x="%g" y="%g" width="%g" height="%g" fill="#1a3a78"/>'
            % (x + 0.4, y + 0.4, spine, h - 0.8))
    out += ('<path d="M%g %g H%g" stroke="#5a8ee0" stroke-width="0.6"/>'
            % (x + spine + 0.6, y + highlight * 0.6, x + w - 0.6))
    out += at_sign(*at)
    return out


# ------------------------------------------------------------ gear
def gear(size):
    c = 7.5 if size == 16 else 10.5
    ro, rb, rh = (7.15, 5.3, 1.9) if size == 16 else (10.15, 7.4, 2.6)
    half_w = 1.8 if size == 16 else 2.5   # half width of a tooth
    pts = []
    for k in range(8):
        th = math.radians(k * 45 - 90)
        ao = math.asin(half_w / ro)
        ab = math.asin(half_w * 1.3 / rb)
        pts.append((rb, th - ab, "A"))
        pts.append((ro, th - ao, "L"))
        pts.append((ro, th + ao, "A0"))
        pts.append((rb, th + ab, "L"))
    d = ""
    for i, (r, a, kind) in enumerate(pts):
        x, y = c + r * math.cos(a), c + r * math.sin(a)
        if i == 0:
            d += "M%.3f %.3f " % (x, y)
        elif kind == "A":
            d += "A%g %g 0 0 1 %.3f %.3f " % (rb, rb, x, y)
        elif kind == "A0":
            d += "A%g %g 0 0 1 %.3f %.3f " % (ro, ro, x, y)
        else:
            d += "L%.3f %.3f " % (x, y)
    x0, y0 = c + rb * math.cos(pts[0][1]), c + rb * math.sin(pts[0][1])
    d += "A%g %g 0 0 1 %.3f %.3f Z " % (rb, rb, x0, y0)
    d += "M%g %g a%g %g 0 1 0 %g 0 a%g %g 0 1 0 %g 0 Z" % (
        c - rh, c, rh, rh, 2 * rh, rh, rh, -2 * rh)
    return ('<defs>%s</defs>' % gradient(
        "gr", [(0, "eef0f6"), (0.35, "e2e6ee"), (0.55, "aeb6c4"), (1, "6c7586")], x2=1, y2=1)
        + '<path d="%s" fill="url(#gr)" fill-rule="evenodd" %s/>' % (d, stroke("2a2e36"))
        + '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#ffffff" stroke-opacity="0.5" '
          'stroke-width="0.4"/>' % (c, c, (rb + rh) / 2))


# ------------------------------------------------------------ arrows
def arrow(size):
    if size == 16:
        d = "M1.2 8 L7.6 1.4 V5.4 H13.6 V10.6 H7.6 V14.6 Z"
    else:
        d = "M1.2 11 L10.6 1.4 V7.4 H19.6 V14.6 H10.6 V20.6 Z"
    return ('<defs>%s</defs>' % gradient(
        "ar", [(0, "b4f08a"), (0.3, "9ce46c"), (0.45, "4cb42c"), (0.62, "4cb42c"),
               (1, "2a8018")])
        + '<path d="%s" fill="url(#ar)" %s/>' % (d, stroke("1a5410")))


def mirrored(body, size):
    # As the 1x mirror: the free shadow column stays on the right.
    return '<g transform="translate(%d 0) scale(-1 1)">%s</g>' % (size - 1, body)


# ------------------------------------------------------------ speech bubbles
def bubbles(size):
    if size == 16:
        back = "M1.5 0.4 H9.5 Q10.6 0.4 10.6 1.5 V6 Q10.6 7.1 9.5 7.1 H4 L1.4 10.2 L2.2 7.1 H1.5 Q0.4 7.1 0.4 6 V1.5 Q0.4 0.4 1.5 0.4 Z"
        front = "M5.5 4.4 H13.4 Q14.6 4.4 14.6 5.6 V11.4 Q14.6 12.6 13.4 12.6 H11.2 L11.7 14.8 L9.2 12.6 H5.5 Q4.4 12.6 4.4 11.4 V5.6 Q4.4 4.4 5.5 4.4 Z"
        text = [(6.5, 6.2, 12.6), (8.5, 6.2, 10.6), (10.5, 6.2, 12.6)]
    else:
        back = "M1.6 1.4 H13.4 Q14.6 1.4 14.6 2.6 V9.4 Q14.6 10.6 13.4 10.6 H5 L1.5 14.2 L2.4 10.6 H1.6 Q0.4 10.6 0.4 9.4 V2.6 Q0.4 1.4 1.6 1.4 Z"
        front = "M6.6 8.4 H19.4 Q20.6 8.4 20.6 9.6 V17.4 Q20.6 18.6 19.4 18.6 H15.2 L15.8 20.8 L13 18.6 H6.6 Q5.4 18.6 5.4 17.4 V9.6 Q5.4 8.4 6.6 8.4 Z"
        text = [(10.5, 7.2, 18.6), (12.5, 7.2, 15.6), (14.5, 7.2, 18.6), (16.5, 7.2, 13.6)]
    return ('<defs>%s%s</defs>' % (
        gradient("bb", [(0, "e0eeff"), (0.25, "c0dcfa"), (1, "98c4f2")]),
        gradient("fb", [(0, "ffffff"), (1, "eeeeea")]))
        + '<path d="%s" fill="url(#bb)" %s/>' % (back, stroke("22324a"))
        + '<path d="%s" fill="url(#fb)" %s/>' % (front, stroke("22324a"))
        + lines(text, "9a9a98"))


# ------------------------------------------------------------ menu pictures
def framed_landscape(_size):
    return ('<defs>%s%s%s</defs>' % (
        gradient("fr", [(0, "f4cc68"), (0.5, "e8b850"), (1, "a06a1c")], x2=1, y2=1),
        gradient("sk", [(0, "5aa4ec"), (1, "a8d4f8")]),
        gradient("hl", [(0, "7cd048"), (1, "2e7a1c")]))
        + '<rect x="0.35" y="0.35" width="14.3" height="14.3" rx="0.4" fill="url(#fr)" %s/>'
        % stroke("3a2a14")
        + '<rect x="2.6" y="2.6" width="9.8" height="9.8" fill="url(#sk)" %s/>'
        % stroke("3a2a14", 0.5)
        + '<circle cx="10" cy="4.6" r="1.1" fill="#ffd830"/>'
        + '<g fill="#ffffff"><ellipse cx="4.6" cy="5" rx="1.5" ry="0.75"/>'
          '<ellipse cx="5.6" cy="4.4" rx="1.1" ry="0.7"/></g>'
        + '<path d="M2.85 9.6 Q5 7.6 6.4 8.4 Q8.2 6.2 10.2 8.4 Q11.4 8.8 12.15 9.2 V12.15 '
          'H2.85 Z" fill="url(#hl)"/>'
        + '<path d="M2.85 11 Q6 9.8 8.6 10.8 Q10.6 10 12.15 10.6" fill="none" '
          'stroke="#2e7a1c" stroke-width="0.5"/>')


def leaving_door(_size):
    return ('<defs>%s%s</defs>' % (
        gradient("dr", [(0, "c89050"), (1, "8a5a28")], x2=1, y2=0),
        gradient("rd", [(0, "ff8a70"), (0.4, "e42a1e"), (1, "a81410")]))
        # the doorway, dark, and the open door swung to the right
        + '<rect x="5.35" y="1.35" width="7.3" height="13.3" fill="#20202e" %s/>'
        % stroke("3a220e")
        + '<rect x="5.7" y="13" width="6.6" height="1.3" fill="#3a3a50"/>'
        + '<path d="M12.35 1.4 L15.65 0.35 V15.65 L12.35 14.6 Z" fill="url(#dr)" %s/>'
        % stroke("3a220e")
        + '<circle cx="13.6" cy="8.4" r="0.55" fill="#f0d040"/>'
        # the red arrow leaving through it, to the left
        + '<path d="M0.4 8.5 L4.6 4.3 V7.2 H10.2 V9.8 H4.6 V12.7 Z" fill="url(#rd)" %s/>'
        % stroke("6a0808", 0.6))


def calendar_page(_size):
    return ('<defs>%s%s</defs>' % (
        gradient("pa", [(0, "ffffff"), (1, "e6e6e2")]),
        gradient("bd", [(0, "ee6a5c"), (0.4, "d62a22"), (1, "9a1410")]))
        + '<path d="M1.35 1.35 H14.65 V12.2 L12.2 14.65 H1.35 Z" fill="url(#pa)" %s/>'
        % stroke("3a3a3a")
        + '<path d="M1.7 1.7 H14.3 V5.6 H1.7 Z" fill="url(#bd)"/>'
        + '<path d="M14.65 12.2 L12.2 14.65 L12.6 12.6 Z" fill="#cdcdca" %s/>'
        % stroke("3a3a3a", 0.5)
        + '<g fill="#4a0a08"><circle cx="4.5" cy="2.5" r="0.6"/><circle cx="11.5" cy="2.5" r="0.6"/></g>'
        + '<g stroke="#8a8a94" stroke-width="0.8" stroke-linecap="round">'
          '<path d="M4.5 0.4 V2.4"/><path d="M11.5 0.4 V2.4"/></g>'
        + '<g fill="none" stroke="#2a2a32" stroke-width="1.1" stroke-linecap="round" '
          'stroke-linejoin="round">'
          '<path d="M3.9 8.2 L5.4 7.1 V12.6"/>'
          '<path d="M7.9 8.4 Q8.1 7.1 9.5 7.1 Q11 7.1 11 8.4 Q11 9.4 9.6 10.6 L7.9 12.6 H11.3"/>'
          '</g>')


ICONS = {
    "copy_16.png": (16, lambda: copy(16)),
    "copy_22.png": (22, lambda: copy(22)),
    "open_16.png": (16, lambda: book(16)),
    "open_22.png": (22, lambda: book(22)),
    "menu_16.png": (16, lambda: gear(16)),
    "menu_22.png": (22, lambda: gear(22)),
    "prev_16.png": (16, lambda: arrow(16)),
    "prev_22.png": (22, lambda: arrow(22)),
    "next_16.png": (16, lambda: mirrored(arrow(16), 16)),
    "next_22.png": (22, lambda: mirrored(arrow(22), 22)),
    "answer_16.png": (16, lambda: bubbles(16)),
    "answer_22.png": (22, lambda: bubbles(22)),
    "menu_design.png": (16, lambda: framed_landscape(16)),
    "menu_close.png": (16, lambda: leaving_door(16)),
    "app_16.png": (16, lambda: calendar_page(16)),
}
# The icons whose 1x picture has a drop shadow (pixelart.txt's "shadow" flag).
NO_SHADOW = {"menu_close.png", "app_16.png"}


def svg(size, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">%s</svg>' % (size, size, size, size, body))


def add_shadow(img):
    """A soft dark copy of the shape one unit (two pixels) to the lower right."""
    a = np.asarray(img.getchannel("A"), dtype=np.float64)
    shifted = np.zeros_like(a)
    shifted[2:, 2:] = a[:-2, :-2]
    shade = Image.fromarray(np.clip(shifted * 0.32, 0, 255).astype(np.uint8))
    shade = shade.filter(ImageFilter.GaussianBlur(0.6))
    under = Image.new("RGBA", img.size, (0, 0, 0, 0))
    under.putalpha(shade)
    return Image.alpha_composite(under, img)


def double_name(name):
    stem, ext = os.path.splitext(name)
    return stem + "@2x" + ext


def render(name):
    size, body = ICONS[name]
    png = subprocess.run(
        ["rsvg-convert", "-w", str(2 * size), "-h", str(2 * size)],
        input=svg(size, body()).encode(), stdout=subprocess.PIPE, check=True).stdout
    img = Image.open(io.BytesIO(png)).convert("RGBA")
    if name not in NO_SHADOW:
        img = add_shadow(img)
    return img


def main():
    out = sys.argv[1]
    names = sys.argv[2:] or list(ICONS)
    os.makedirs(out, exist_ok=True)
    for name in names:
        render(name).save(os.path.join(out, double_name(name)), "PNG", optimize=True)


if __name__ == "__main__":
    main()
