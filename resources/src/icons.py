#!/usr/bin/env python3
"""Pixel-art icons and menu pictures, drawn for the pixel grid.

Every icon is a grid of characters in pixelart.txt; each character stands
for one colour of the palette defined there.  This program turns the grids
into 8-bit RGBA PNG files and adds a soft one-pixel drop shadow (where the
grid asks for it) so the icons stay readable on light and dark backgrounds.

Usage: icons.py PIXELART_FILE OUTDIR [NAME ...]
"""
import os
import sys
from PIL import Image


def parse(path):
    palette, icons = {}, {}
    cur = None
    with open(path, encoding="utf-8") as fh:
        for raw in fh:
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("palette "):
                # palette C RRGGBB [AA]
                parts = line.split()
                ch, hexcol = parts[1], parts[2]
                alpha = int(parts[3], 16) if len(parts) > 3 else 255
                col = (int(hexcol[0:2], 16), int(hexcol[2:4], 16),
                       int(hexcol[4:6], 16), alpha)
                # before the first icon: shared; after an icon line: that icon's own
                (cur["palette"] if cur is not None else palette)[ch] = col
            elif line.startswith("icon "):
                parts = line.split()
                cur = {"name": parts[1], "rows": [], "palette": {},
                       "shadow": "shadow" in parts[2:], "mirror": None}
                for p in parts[2:]:
                    if p.startswith("mirror="):
                        cur["mirror"] = p.split("=", 1)[1]
                icons[cur["name"]] = cur
            elif line.startswith("  ") and cur is not None:
                cur["rows"].append(line.strip().strip("|"))
    return palette, icons


def render(palette, icon, icons):
    if icon["mirror"]:
        src = icons[icon["mirror"]]
        icon = dict(src, name=icon["name"], shadow=icon["shadow"],
                    rows=[r[::-1] for r in src["rows"]], mirror=None)
        # keep the free shadow column on the right: shift left by one
        icon["rows"] = [r[1:] + r[:1] for r in icon["rows"]]
    palette = dict(palette, **icon["palette"])
    rows = icon["rows"]
    h, w = len(rows), len(rows[0])
    for r in rows:
        if len(r) != w:
            raise SystemExit("%s: row width %d != %d: %r" % (icon["name"], len(r), w, r))
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = img.load()
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch == ".":
                continue
            if ch not in palette:
                raise SystemExit("%s: unknown colour %r" % (icon["name"], ch))
            px[x, y] = palette[ch]
    if icon["shadow"]:
        add_shadow(img)
    return img


def add_shadow(img):
    """Dark translucent pixels to the lower right of the shape."""
    w, h = img.size
    src = img.copy().load()
    px = img.load()
    for y in range(h):
        for x in range(w):
            if src[x, y][3] != 0:
                continue
            a = 0
            if x > 0 and y > 0 and src[x - 1, y - 1][3] > 128:
                a = 90
            elif (x > 0 and src[x - 1, y][3] > 128) or (y > 0 and src[x, y - 1][3] > 128):
                a = 60
            if a:
                px[x, y] = (0, 0, 0, a)


def main():
    art, out = sys.argv[1], sys.argv[2]
    names = sys.argv[3:]
    palette, icons = parse(art)
    os.makedirs(out, exist_ok=True)
    for name, icon in icons.items():
        if names and name not in names:
            continue
        render(palette, icon, icons).save(os.path.join(out, name), "PNG", optimize=True)


if __name__ == "__main__":
    main()
