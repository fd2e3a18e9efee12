#!/usr/bin/env python3
"""Paints the window backgrounds and the about-box JPEG pictures.

Usage: backgrounds.py OUTDIR [NAME ...]
Every picture is computed from numbers in this file and fixed random
seeds, so the output is the same on every run.  Each is painted twice: at
its own size and at twice that size ("bg_blau@2x.jpg", 740 x 310).  The
painter works in the units of the 1x picture and only samples them twice as
densely, with the same random draws, so the 2x picture is the same picture
with finer detail; only the film grain is drawn anew per pixel.
"""
import sys
import os
import numpy as np
from PIL import Image

W, H = 370, 155
K = 1  # samples per unit: 1 for the picture itself, 2 for its double size


def grid(w, h):
    """Pixel centres in units of the 1x picture."""
    y, x = np.mgrid[0:h * K, 0:w * K].astype(np.float64)
    if K == 1:
        return x, y
    return (x + 0.5) / K - 0.5, (y + 0.5) / K - 0.5


def lerp(a, b, t):
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    t = np.clip(t, 0.0, 1.0)[..., None]
    return a + (b - a) * t


def smooth_noise(w, h, rng, scale, octaves=4):
    """Value noise made from bilinearly enlarged random grids."""
    out = np.zeros((h * K, w * K))
    amp, total = 1.0, 0.0
    for o in range(octaves):
        s = max(1, int(scale / (2 ** o)))
        gw, gh = w // s + 2, h // s + 2
        g = rng.random((gh, gw))
        img = Image.fromarray((g * 255).astype(np.uint8)).resize(
            (gw * s * K, gh * s * K), Image.BICUBIC)
        a = np.asarray(img, dtype=np.float64)[:h * K, :w * K] / 255.0
        out += a * amp
        total += amp
        amp *= 0.5
    return out / total - 0.5


def streak(x, y, curve, width, soft=1.0):
    """Brightness (0..1) of a soft band following y = curve(x)."""
    cy = curve(x)
    dy = curve(x + 1.0) - cy
    d = np.abs(y - cy) / np.sqrt(1.0 + dy * dy)
    core = np.exp(-(d / width) ** 2)
    return core ** soft


def finish(rgb, rng, grain=1.6):
    rgb = rgb + rng.normal(0.0, grain, rgb.shape)
    return Image.fromarray(np.clip(rgb + 0.5, 0, 255).astype(np.uint8), "RGB")


def screen(base, color, amount):
    """Lightens base towards color by amount (0..1) like a screen blend."""
    color = np.asarray(color, dtype=np.float64)
    a = np.clip(amount, 0, 1)[..., None]
    scr = 255 - (255 - base) * (255 - color) / 255.0
    return base + (scr - base) * a


# ------------------------------------------------------------------ blau
def bg_blau():
    rng = np.random.default_rng(1101)
    x, y = grid(W, H)
    # diagonal mid blue: a little lighter top left, deeper bottom right
    t = (x / W * 0.55 + y / H * 0.45)
    rgb = lerp((52, 104, 186), (26, 62, 146), t)
    lights = [
        (lambda X: 18 + 60 * np.sin(X / 150.0 + 0.2) + X * 0.10, 9.0, 0.32),
        (lambda X: 40 + 55 * np.sin(X / 120.0 + 0.9) + X * 0.12, 4.0, 0.26),
        (lambda X: 150 - 0.0022 * (X - 190) ** 2, 14.0, 0.30),
        (lambda X: 135 - 0.0018 * (X - 230) ** 2, 3.0, 0.38),
        (lambda X: 112 - 0.0014 * (X - 260) ** 2, 6.0, 0.16),
    ]
    for curve, wdt, amt in lights:
        rgb = screen(rgb, (150, 200, 255), streak(x, y, curve, wdt) * amt)
    # gentle veil of light from the top left corner
    r = np.hypot(x / W, y / H)
    rgb = screen(rgb, (120, 170, 240), np.exp(-(r / 0.45) ** 2) * 0.25)
    rgb += (smooth_noise(W, H, rng, 40) * 10)[..., None]
    return finish(rgb, rng)


# ----------------------------------------------------------------- vista
def bg_vista():
    rng = np.random.default_rng(2202)
    x, y = grid(W, H)
    t = x / W * 0.6 + y / H * 0.4
    top = lerp((18, 92, 118), (16, 110, 104), x / W)
    bot = lerp((10, 70, 96), (8, 86, 78), x / W)
    rgb = top + (bot - top) * (y / H)[..., None]
    # blue-green mix: greener to the right, bluer to the left
    rgb = lerp(rgb, rgb * np.array([0.9, 1.05, 1.0]), t)
    lights = [
        (lambda X: 150 - 95 * np.sin((X + 30) / 240.0), 10.0, 0.34, (120, 240, 220)),
        (lambda X: 158 - 100 * np.sin((X + 10) / 250.0), 3.0, 0.40, (170, 255, 240)),
        (lambda X: 10 + 0.0016 * (X - 120) ** 2, 8.0, 0.22, (120, 210, 255)),
        (lambda X: 22 + 0.0019 * (X - 140) ** 2, 2.5, 0.30, (170, 230, 255)),
        (lambda X: 175 - 0.45 * X + 0.0006 * X * X, 18.0, 0.18, (110, 230, 200)),
    ]
    for curve, wdt, amt, col in lights:
        rgb = screen(rgb, col, streak(x, y, curve, wdt) * amt)
    rgb += (smooth_noise(W, H, rng, 50) * 9)[..., None]
    return finish(rgb, rng)


# ----------------------------------------------------------------- sonne
def bg_sonne():
    rng = np.random.default_rng(3303)
    x, y = grid(W, H)
    # distance from a glow beyond the lower right corner
    d = np.hypot((x - 380) / 330.0, (y - 170) / 200.0)
    t = np.clip(1.0 - d, 0, 1)
    rgb = lerp((192, 84, 12), (228, 134, 24), t ** 1.3)
    rgb = screen(rgb, (255, 200, 100), np.clip(1.0 - d * 1.8, 0, 1) ** 2 * 0.22)
    # soft rays
    ang = np.arctan2(y - 170, x - 380)
    rays = (np.sin(ang * 22.0) * 0.5 + 0.5) ** 6 * np.clip(1.2 - d, 0, 1)
    rgb = screen(rgb, (255, 200, 90), rays * 0.08)
    rgb += (smooth_noise(W, H, rng, 45) * 8)[..., None]
    return finish(rgb, rng)


# ------------------------------------------------------------------- rot
def bg_rot():
    rng = np.random.default_rng(4404)
    x, y = grid(W, H)
    t = (np.maximum(y, 0) / H) ** 1.15
    rgb = lerp((104, 8, 14), (214, 110, 96), t)
    # slight side darkening for depth
    side = 1.0 - 0.10 * ((x - W / 2) / (W / 2)) ** 2
    rgb *= side[..., None]
    rgb = screen(rgb, (255, 160, 140),
                 streak(x, y, lambda X: 120 - 0.0012 * (X - 230) ** 2, 10.0) * 0.12)
    rgb += (smooth_noise(W, H, rng, 50) * 8)[..., None]
    return finish(rgb, rng)


# ----------------------------------------------------------------- night
def bg_night():
    rng = np.random.default_rng(5505)
    x, y = grid(W, H)
    rgb = lerp((10, 16, 44), (4, 8, 26), y / H * 0.7 + x / W * 0.3)
    sweep = streak(x, y, lambda X: 200 - 0.9 * X + 0.0012 * X * X, 26.0)
    rgb = screen(rgb, (70, 100, 170), sweep * 0.22)
    rgb = screen(rgb, (110, 140, 210),
                 streak(x, y, lambda X: 206 - 0.9 * X + 0.0012 * X * X, 3.0) * 0.14)
    # a few faint stars, away from the text lines is not required
    stars = rng.random((H, W)) > 0.9975
    br = rng.random((H, W)) * 60 + 30
    if K == 1:
        glow = stars * br
    else:
        # a star is one bright pixel with a fainter rim, not a block
        glow = np.kron(stars * br, np.array([[1.0, 0.5], [0.5, 0.2]]))
    rgb += glow[..., None] * np.array([0.8, 0.85, 1.0])
    rgb += (smooth_noise(W, H, rng, 60) * 5)[..., None]
    return finish(rgb, rng, grain=1.2)


# ----------------------------------------------------------------- paper
def bg_paper():
    rng = np.random.default_rng(6606)
    x, y = grid(W, H)
    base = np.array([236, 222, 186], dtype=np.float64)
    n = smooth_noise(W, H, rng, 80, octaves=6)
    fine = smooth_noise(W, H, rng, 6, octaves=2)
    rgb = np.broadcast_to(base, (H * K, W * K, 3)).copy()
    rgb += (n * 34)[..., None] * np.array([1.0, 1.0, 1.2])
    rgb += (fine * 10)[..., None]
    # fibres: short thin darker strokes
    fib = np.zeros((H * K, W * K))
    for _ in range(260):
        fx, fy = rng.random() * W, rng.random() * H
        ln = rng.random() * 14 + 4
        a = rng.normal(0.0, 0.35)
        for s in np.linspace(0, ln, int(ln * 2) * K):
            px, py = int((fx + s * np.cos(a)) * K), int((fy + s * np.sin(a)) * K)
            if 0 <= px < W * K and 0 <= py < H * K:
                fib[py, px] += 1
    rgb -= (np.clip(fib, 0, 1) * 9)[..., None] * np.array([0.9, 1.0, 1.2])
    # a few stains
    for _ in range(5):
        cx, cy = rng.random() * W, rng.random() * H
        rr = rng.random() * 40 + 20
        d = np.hypot(x - cx, y - cy) / rr
        rgb -= (np.exp(-d ** 2) * 10)[..., None] * np.array([0.6, 0.9, 1.4])
    # browned edges (visible part is 358 x 125, so centre the vignette there)
    ex = np.minimum(x, 357 - x).clip(0) / 40.0
    ey = np.minimum(y, 124 - y).clip(0) / 30.0
    edge = np.exp(-np.minimum(ex, ey) * 2.0)
    rgb = rgb - (edge * 34)[..., None] * np.array([0.55, 0.85, 1.25])
    return finish(rgb, rng, grain=2.0)


# ----------------------------------------------------------- about box
def about_banner():
    rng = np.random.default_rng(7707)
    w, h = 440, 80
    x, y = grid(w, h)
    rgb = lerp((40, 84, 170), (10, 28, 88), x / w * 0.8 + y / h * 0.2)
    # bright diagonal streak at the left
    line = lambda X: (X - 62) * -1.7 + 10
    d = np.abs(y - line(x)) / np.hypot(1, 1.7)
    rgb = screen(rgb, (200, 230, 255), np.exp(-(d / 14.0) ** 2) * 0.55)
    rgb = screen(rgb, (255, 255, 255), np.exp(-(d / 2.2) ** 2) * 0.75)
    d2 = np.abs(y - (x - 100) * -1.7) / np.hypot(1, 1.7)
    rgb = screen(rgb, (170, 210, 255), np.exp(-(d2 / 6.0) ** 2) * 0.30)
    fade = np.clip(1.0 - x / 260.0, 0, 1)
    rgb = lerp(lerp((40, 84, 170), (10, 28, 88), x / w * 0.8 + y / h * 0.2), rgb, fade)
    rgb += (smooth_noise(w, h, rng, 30) * 6)[..., None]
    return finish(rgb, rng)


def about_strip():
    rng = np.random.default_rng(8808)
    w, h = 410, 6
    x, y = grid(w, h)
    # a plain bright green line, barely rounded top to bottom
    shade = np.interp(y, np.arange(6), [0.96, 1.0, 1.0, 1.0, 0.96, 0.9])
    rgb = np.array([54, 200, 46], dtype=np.float64) * shade[..., None]
    return finish(rgb, rng, grain=0.0)


PICTURES = {
    "bg_blau.jpg": bg_blau,
    "bg_paper.jpg": bg_paper,
    "bg_vista.jpg": bg_vista,
    "bg_sonne.jpg": bg_sonne,
    "bg_rot.jpg": bg_rot,
    "bg_night.jpg": bg_night,
    "about_banner.jpg": about_banner,
    "about_strip.jpg": about_strip,
}


def main():
    global K
    out = sys.argv[1]
    names = sys.argv[2:] or list(PICTURES)
    os.makedirs(out, exist_ok=True)
    for K, suffix in ((1, ""), (2, "@2x")):
        for name in names:
            img = PICTURES[name]()
            stem, ext = os.path.splitext(name)
            img.save(os.path.join(out, stem + suffix + ext), "JPEG", quality=90,
                     progressive=False, optimize=False, subsampling=0)


if __name__ == "__main__":
    main()
