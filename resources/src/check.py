#!/usr/bin/env python3
"""Checks every made picture for its expected size and format.

Usage: check.py PICTURE_DIR   (exits non-zero on a mismatch)
"""
import os
import sys
from PIL import Image

BG = (370, 155)
EXPECTED = {
    "bg_blau.jpg": BG, "bg_paper.jpg": BG, "bg_vista.jpg": BG,
    "bg_sonne.jpg": BG, "bg_rot.jpg": BG, "bg_night.jpg": BG,
    "about_banner.jpg": (440, 80), "about_strip.jpg": (410, 6),
    "copy_16.png": (16, 16), "copy_22.png": (22, 22),
    "open_16.png": (16, 16), "open_22.png": (22, 22),
    "menu_16.png": (16, 16), "menu_22.png": (22, 22),
    "prev_16.png": (16, 16), "prev_22.png": (22, 22),
    "next_16.png": (16, 16), "next_22.png": (22, 22),
    "answer_small.png": (18, 21), "answer_22.png": (22, 22),
    "menu_design.png": (16, 16), "menu_close.png": (16, 16),
    "app_16.png": (16, 16), "app_48.png": (48, 48),
    "about_logo.png": (128, 128),
}


def main():
    d = sys.argv[1]
    bad = 0
    for name, size in sorted(EXPECTED.items()):
        path = os.path.join(d, name)
        im = Image.open(path)
        problems = []
        if im.size != size:
            problems.append("size %s, want %s" % (im.size, size))
        if name.endswith(".jpg"):
            if im.format != "JPEG" or im.mode != "RGB":
                problems.append("not a 3-component JPEG (%s %s)" % (im.format, im.mode))
            if im.info.get("progressive") or im.info.get("progression"):
                problems.append("progressive JPEG")
        else:
            with open(path, "rb") as fh:
                head = fh.read(26)
            depth, ctype = head[24], head[25]
            if im.format != "PNG" or depth != 8 or ctype != 6:
                problems.append("not 8-bit RGBA PNG (depth %d, colour type %d)" % (depth, ctype))
        if problems:
            bad += 1
            print("%s: %s" % (name, "; ".join(problems)))
    if not os.path.exists(os.path.join(d, "app.svg")):
        print("app.svg missing")
        bad += 1
    if bad:
        sys.exit(1)
    print("%d pictures checked" % (len(EXPECTED) + 1))


if __name__ == "__main__":
    main()
