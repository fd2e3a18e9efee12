#!/usr/bin/env python3
"""Checks every made picture for its expected size and format, and every
twice-as-large picture ("copy_16@2x.png") for twice the size: an icon must have
detail of its own, not be its 1x picture with each pixel doubled, and a
painted picture must be the same picture as its 1x one when halved again.

Usage: check.py PICTURE_DIR   (exits non-zero on a mismatch)
"""
import os
import sys

import numpy as np
from PIL import Image

BG = (370, 155)
# The sizes the window and the about box are laid out for: backgrounds 370 x 155,
# icons 16 x 16 in the small controls and 22 x 22 in the large ones, menu pictures
# 16 x 16, the window icon 16 x 16 and the program icon 48 x 48.
EXPECTED = {
    "bg_blau.jpg": BG, "bg_paper.jpg": BG, "bg_vista.jpg": BG,
    "bg_sonne.jpg": BG, "bg_rot.jpg": BG, "bg_night.jpg": BG,
    "about_banner.jpg": (440, 80), "about_strip.jpg": (410, 6),
    "copy_16.png": (16, 16), "copy_22.png": (22, 22),
    "open_16.png": (16, 16), "open_22.png": (22, 22),
    "menu_16.png": (16, 16), "menu_22.png": (22, 22),
    "prev_16.png": (16, 16), "prev_22.png": (22, 22),
    "next_16.png": (16, 16), "next_22.png": (22, 22),
    "answer_16.png": (16, 16), "answer_22.png": (22, 22),
    "menu_design.png": (16, 16), "menu_close.png": (16, 16),
    "app_16.png": (16, 16), "app_48.png": (48, 48),
    "about_logo.png": (128, 128),
}


def double_name(name):
    stem, ext = os.path.splitext(name)
    return stem + "@2x" + ext


def format_problems(path, name, im):
    problems = []
    if name.endswith(".jpg"):
        if im.format != "JPEG" or im.mode != "RGB":
            problems.append("not a 3-component JPEG (%s %s)" % (im.format, im.mode))
        if im.info.get("progressive") or im.info.get("progression"):
            problems.append("progressive JPEG")
    else:
        with open(path, "rb") as fh:
            head = fh.read(29)
        depth, ctype, interlace = head[24], head[25], head[28]
        if im.format != "PNG" or depth != 8 or ctype != 6 or interlace != 0:
            problems.append("not 8-bit RGBA PNG (depth %d, colour type %d, interlace %d)"
                            % (depth, ctype, interlace))
    return problems


def doubled_difference(one, two):
    """Mean difference (0..255) between a 2x picture and its 1x picture pixel-doubled,
    over the pixels that are not see-through in both."""
    a = np.asarray(one.convert("RGBA"), dtype=np.float64)
    b = np.asarray(two.convert("RGBA"), dtype=np.float64)
    doubled = np.kron(a, np.ones((2, 2, 1)))
    seen = (doubled[..., 3] > 0) | (b[..., 3] > 0)
    return np.abs(doubled - b)[seen].mean()


def halved_difference(one, two):
    """Mean difference (0..255) between a 1x picture and its 2x picture averaged down."""
    a = np.asarray(one.convert("RGB"), dtype=np.float64)
    b = np.asarray(two.convert("RGB"), dtype=np.float64)
    h, w = a.shape[:2]
    return np.abs(b.reshape(h, 2, w, 2, 3).mean(axis=(1, 3)) - a).mean()


def detail_problems(d, name, two):
    one = Image.open(os.path.join(d, name))
    if name.endswith(".png"):
        diff = doubled_difference(one, two)
        if diff < 2.0:
            return ["only the 1x picture doubled (differs by %.2f)" % diff]
    else:
        diff = halved_difference(one, two)
        if diff > 4.0:
            return ["halved, not the 1x picture (differs by %.2f)" % diff]
    return []


def main():
    d = sys.argv[1]
    bad = 0
    for name, size in sorted(EXPECTED.items()):
        for this, want in ((name, size), (double_name(name), (size[0] * 2, size[1] * 2))):
            path = os.path.join(d, this)
            problems = []
            if not os.path.exists(path):
                problems.append("missing")
            else:
                im = Image.open(path)
                if im.size != want:
                    problems.append("size %s, want %s" % (im.size, want))
                problems += format_problems(path, this, im)
                if this != name and not problems:
                    problems += detail_problems(d, name, im)
            if problems:
                bad += 1
                print("%s: %s" % (this, "; ".join(problems)))
    known = set(EXPECTED) | {double_name(n) for n in EXPECTED} | {"app.svg"}
    for other in sorted(os.listdir(d)):
        if not other.startswith(".") and other not in known:
            print("%s: not a picture the program knows" % other)
            bad += 1
    if not os.path.exists(os.path.join(d, "app.svg")):
        print("app.svg missing")
        bad += 1
    if bad:
        sys.exit(1)
    print("%d pictures checked" % (2 * len(EXPECTED) + 1))


if __name__ == "__main__":
    main()
