#!/usr/bin/env python3
"""Helper that prints starting grids for the geometric pixel-art icons
(arrows and gear wheels).  Its output was pasted into pixelart.txt and
touched up by hand there; the remake script does not run it.

Usage: gen_shapes.py arrow SIZE | gear SIZE
"""
import math
import sys


def outline(filled, w, h):
    def f(x, y):
        return 0 <= x < w and 0 <= y < h and filled[y][x]
    edge = [[f(x, y) and not (f(x - 1, y) and f(x + 1, y) and f(x, y - 1) and f(x, y + 1))
             for x in range(w)] for y in range(h)]
    return edge


def arrow(n):
    # left pointing; head rows 1..n-2, tip two pixels tall
    w = h = n
    top, bot = 1, n - 2
    mid = (top + bot) / 2.0
    back = int(mid - top) + 1          # column of the head's back edge
    shaft = max(2, (n - 4) // 4)       # half height of the shaft
    right = n - 3
    filled = [[False] * w for _ in range(h)]
    for y in range(top, bot + 1):
        left = int(abs(y - mid) - 0.5) + 1
        for x in range(left, back + 1):
            filled[y][x] = True
        if abs(y - mid) < shaft + 0.5:
            for x in range(back, right + 1):
                filled[y][x] = True
    edge = outline(filled, w, h)
    for y in range(h):
        row = ""
        for x in range(w):
            if not filled[y][x]:
                row += "."
            elif edge[y][x]:
                row += "E"
            else:
                row += "1" if y < mid - 1.5 else ("2" if y < mid + 1 else "3")
        print("  |%s|" % row)


def gear(n, teeth=8, body=0.70, hole=0.30, half=0.24):
    w = h = n
    c = (n - 2) / 2.0
    r_out, r_body, r_hole = c + 0.45, c * body, c * hole
    hw = c * half
    filled = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            cover = 0
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4 - c - 0.5
                    py = y + (sy + 0.5) / 4 - c - 0.5
                    r = math.hypot(px, py)
                    inside = r < r_body
                    for k in range(teeth):
                        f = k * 2 * math.pi / teeth
                        along = px * math.cos(f) + py * math.sin(f)
                        perp = -px * math.sin(f) + py * math.cos(f)
                        if abs(perp) < hw and 0 < along < r_out:
                            inside = True
                    if inside and r > r_hole:
                        cover += 1
            filled[y][x] = cover >= 8
    edge = outline(filled, w, h)
    for y in range(h):
        row = ""
        for x in range(w):
            if not filled[y][x]:
                row += "."
            elif edge[y][x]:
                row += "M"
            else:
                s = (x - c) + (y - c)
                row += "4" if s < -2 else ("6" if s > 3 else "5")
        print("  |%s|" % row)


if __name__ == "__main__":
    {"arrow": arrow, "gear": gear}[sys.argv[1]](int(sys.argv[2]))
