#!/usr/bin/env python3
"""Builds the contact sheet: every picture at 1:1 beside its twice-as-large
form (@2x), icons also enlarged to the same size (1x four times, 2x twice) so
their detail can be compared, and the six backgrounds cropped to the window
face with a sample verse on them, at 1x and at 2x.

Usage: sheet.py PICTURE_DIR OUT.png
"""
import os
import sys
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
BOLD_ITALIC = os.path.join(FONT_DIR, "DejaVuSans-BoldOblique.ttf")
PLAIN = os.path.join(FONT_DIR, "DejaVuSans.ttf")

VERSE = ("Denn also hat Gott die Welt geliebt, dass er seinen "
         "eingeborenen Sohn gab, damit alle, die an ihn glauben, "
         "nicht verloren werden, sondern das ewige Leben haben.")
REF = "Johannes 3,16"

BACKGROUNDS = [("bg_blau.jpg", (255, 255, 255)),
               ("bg_paper.jpg", (128, 0, 0)),
               ("bg_vista.jpg", (255, 255, 255)),
               ("bg_sonne.jpg", (255, 255, 255)),
               ("bg_rot.jpg", (255, 255, 255)),
               ("bg_night.jpg", (255, 255, 255))]

ICONS = ["copy_16.png", "copy_22.png", "open_16.png", "open_22.png",
         "menu_16.png", "menu_22.png", "prev_16.png", "prev_22.png",
         "next_16.png", "next_22.png", "answer_16.png", "answer_22.png",
         "menu_design.png", "menu_close.png", "app_16.png", "app_48.png"]

OTHERS = ["about_logo.png", "about_banner.jpg", "about_strip.jpg"]


def double_name(name):
    stem, ext = os.path.splitext(name)
    return stem + "@2x" + ext


def wrap(draw, text, font, width):
    lines, cur = [], ""
    for word in text.split():
        t = (cur + " " + word).strip()
        if draw.textlength(t, font=font) <= width:
            cur = t
        else:
            lines.append(cur)
            cur = word
    if cur:
        lines.append(cur)
    return lines


def face(path, color, k=1):
    """The window face: the picture's top-left 358 x 125 (times k) with the sample verse."""
    img = Image.open(path).convert("RGB").crop((0, 0, 358 * k, 125 * k))
    d = ImageDraw.Draw(img)
    f = ImageFont.truetype(BOLD, 13 * k)
    fi = ImageFont.truetype(BOLD_ITALIC, 13 * k)
    y = 16 * k
    for line in wrap(d, VERSE, f, (343 - 15) * k):
        d.text((15 * k, y), line, font=f, fill=color)
        y += 16 * k
    w = d.textlength(REF, font=fi)
    d.text((343 * k - w, 100 * k), REF, font=fi, fill=color)
    return img


def checker(w, h, a=(200, 200, 200), b=(240, 240, 240), cell=4):
    img = Image.new("RGB", (w, h), b)
    d = ImageDraw.Draw(img)
    for yy in range(0, h, cell):
        for xx in range(0, w, cell):
            if (xx // cell + yy // cell) % 2:
                d.rectangle((xx, yy, xx + cell - 1, yy + cell - 1), fill=a)
    return img


def on_checker(im, factor):
    big = im.resize((im.width * factor, im.height * factor), Image.NEAREST)
    cb = checker(big.width, big.height)
    cb.paste(big, (0, 0), big)
    return cb


def main():
    src, out = sys.argv[1], sys.argv[2]
    label = ImageFont.truetype(PLAIN, 11)
    W = 1180
    sheet = Image.new("RGB", (W, 4000), (60, 60, 64))
    d = ImageDraw.Draw(sheet)
    y = 10
    d.text((10, y), "Quelvar pictures: each at 1x and beside it at 2x (@2x)", font=label,
           fill=(255, 255, 255))
    y += 22
    # the window face of every design at 1x and at 2x
    for name, col in BACKGROUNDS:
        d.text((10, y), name + " (358x125 crop, sample text)", font=label, fill=(230, 230, 230))
        d.text((390, y), double_name(name) + " (716x250 crop, same text at 2x)", font=label,
               fill=(230, 230, 230))
        sheet.paste(face(os.path.join(src, name), col), (10, y + 14))
        sheet.paste(face(os.path.join(src, double_name(name)), col, 2), (390, y + 14))
        y += 270
    # icons: 1x enlarged four times beside 2x enlarged twice, then both 1:1 on the
    # six backgrounds
    bgs = [Image.open(os.path.join(src, n)).convert("RGB") for n, _ in BACKGROUNDS]
    bgs2 = [Image.open(os.path.join(src, double_name(n))).convert("RGB")
            for n, _ in BACKGROUNDS]
    x = 10
    rowtop = y
    for name in ICONS:
        p = os.path.join(src, name)
        if not os.path.exists(p):
            continue
        ic = Image.open(p).convert("RGBA")
        ic2 = Image.open(os.path.join(src, double_name(name))).convert("RGBA")
        w, h = ic.size
        cell = max(2 * w * 4 + 16, 6 * (2 * w + 20))
        if x + cell > W:
            x = 10
            rowtop = y
        d.text((x, rowtop), "%s %dx%d | @2x %dx%d" % (name, w, h, ic2.width, ic2.height),
               font=label, fill=(230, 230, 230))
        yy = rowtop + 14
        sheet.paste(on_checker(ic, 4), (x, yy))
        sheet.paste(on_checker(ic2, 2), (x + w * 4 + 8, yy))
        yy += h * 4 + 4
        for j, bg in enumerate(bgs):
            tile = bg.crop((200, 40, 200 + w + 8, 40 + h + 8))
            tile.paste(ic, (4, 4), ic)
            sheet.paste(tile, (x + j * (w + 10), yy))
        yy += h + 12
        for j, bg in enumerate(bgs2):
            tile = bg.crop((400, 80, 400 + 2 * w + 16, 80 + 2 * h + 16))
            tile.paste(ic2, (8, 8), ic2)
            sheet.paste(tile, (x + j * (2 * w + 20), yy))
        y = max(y, yy + 2 * h + 24)
        x += cell + 10
    y += 10
    for name in OTHERS:
        x = 10
        for this in (name, double_name(name)):
            im = Image.open(os.path.join(src, this))
            if x + im.size[0] > W:  # the wide banner: its 2x below it
                x = 10
                y += Image.open(os.path.join(src, name)).size[1] + 24
            d.text((x, y), "%s %dx%d" % (this, im.size[0], im.size[1]), font=label,
                   fill=(230, 230, 230))
            if im.mode == "RGBA":
                cb = checker(*im.size)
                cb.paste(im, (0, 0), im)
                im = cb
            sheet.paste(im.convert("RGB"), (x, y + 14))
            x += im.size[0] + 20
        y += max(Image.open(os.path.join(src, double_name(name))).size[1], 20) + 24
    sheet = sheet.crop((0, 0, W, y))
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    sheet.save(out)


if __name__ == "__main__":
    main()
