#!/usr/bin/env python3
"""Builds the contact sheet: every picture at 1:1, icons also x4, and the
six backgrounds cropped to the window face with a sample verse on them.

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
         "next_16.png", "next_22.png", "answer_small.png", "answer_22.png",
         "menu_design.png", "menu_close.png", "app_16.png", "app_48.png"]

OTHERS = ["about_logo.png", "about_banner.jpg", "about_strip.jpg"]


def px(size):
    """Font pixel size 13 px -> PIL size (PIL sizes are in pixels too)."""
    return size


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


def face(path, color):
    img = Image.open(path).convert("RGB").crop((0, 0, 358, 125))
    d = ImageDraw.Draw(img)
    f = ImageFont.truetype(BOLD, px(13))
    fi = ImageFont.truetype(BOLD_ITALIC, px(13))
    y = 16
    for line in wrap(d, VERSE, f, 343 - 15):
        d.text((15, y), line, font=f, fill=color)
        y += 16
    w = d.textlength(REF, font=fi)
    d.text((343 - w, 100), REF, font=fi, fill=color)
    return img


def checker(w, h, a=(200, 200, 200), b=(240, 240, 240), cell=4):
    img = Image.new("RGB", (w, h), b)
    d = ImageDraw.Draw(img)
    for yy in range(0, h, cell):
        for xx in range(0, w, cell):
            if (xx // cell + yy // cell) % 2:
                d.rectangle((xx, yy, xx + cell - 1, yy + cell - 1), fill=a)
    return img


def main():
    src, out = sys.argv[1], sys.argv[2]
    label = ImageFont.truetype(PLAIN, 11)
    W = 1180
    sheet = Image.new("RGB", (W, 2000), (60, 60, 64))
    d = ImageDraw.Draw(sheet)
    y = 10
    d.text((10, y), "Quelvar pictures (1:1 unless marked x4)", font=label,
           fill=(255, 255, 255))
    y += 22
    # backgrounds with sample text, three per row
    for i, (name, col) in enumerate(BACKGROUNDS):
        x = 10 + (i % 3) * 380
        if i and i % 3 == 0:
            y += 150
        sheet.paste(face(os.path.join(src, name), col), (x, y + 14))
        d.text((x, y), name + " (358x125 crop, sample text)", font=label,
               fill=(230, 230, 230))
    y += 150
    # full backgrounds 1:1
    for i, (name, _) in enumerate(BACKGROUNDS):
        x = 10 + (i % 3) * 380
        if i and i % 3 == 0:
            y += 175
        sheet.paste(Image.open(os.path.join(src, name)).convert("RGB"), (x, y + 14))
        d.text((x, y), name + " full 370x155", font=label, fill=(230, 230, 230))
    y += 180
    # icons: on each background at 1:1, plus x4 on a checkerboard
    bgs = [Image.open(os.path.join(src, n)).convert("RGB") for n, _ in BACKGROUNDS]
    col_w = 140
    x = 10
    rowtop = y
    for name in ICONS:
        p = os.path.join(src, name)
        if not os.path.exists(p):
            continue
        ic = Image.open(p).convert("RGBA")
        w, h = ic.size
        big = ic.resize((w * 4, h * 4), Image.NEAREST)
        cb = checker(w * 4, h * 4)
        cb.paste(big, (0, 0), big)
        if x + col_w > W:
            x = 10
            rowtop = y
        d.text((x, rowtop), "%s %dx%d" % (name, w, h), font=label, fill=(230, 230, 230))
        yy = rowtop + 14
        sheet.paste(cb, (x, yy))
        yy += h * 4 + 4
        # strip of the six backgrounds with the icon at 1:1
        for j, bg in enumerate(bgs):
            tile = bg.crop((200, 40, 200 + w + 8, 40 + h + 8))
            tile.paste(ic, (4, 4), ic)
            sheet.paste(tile, (x + j * (w + 10), yy))
        y = max(y, yy + h + 16)
        x += max(col_w, w * 4 + 12, 6 * (w + 10) + 10)
    y += 10
    x = 10
    for name in OTHERS:
        p = os.path.join(src, name)
        if not os.path.exists(p):
            continue
        im = Image.open(p)
        d.text((x, y), "%s %dx%d" % (name, im.size[0], im.size[1]), font=label,
               fill=(230, 230, 230))
        if im.mode == "RGBA":
            cb = checker(*im.size)
            cb.paste(im, (0, 0), im)
            im = cb
        sheet.paste(im.convert("RGB"), (x, y + 14))
        x += im.size[0] + 20
    y += 160
    sheet = sheet.crop((0, 0, W, y))
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    sheet.save(out)


if __name__ == "__main__":
    main()
