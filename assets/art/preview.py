#!/usr/bin/env python3
"""Mock-ups of the game's screens from the generated PNGs, for looking at the art.

usage: preview.py ART_OUT_DIR PREVIEW_DIR
Draws the images at the places the game draws them, with the colour key
applied as the game applies it, so fringes and holes show as they would.
Not part of the build.
"""
import os
import re
import sys

import numpy as np
from PIL import Image

art, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
keyed = {}
for line in open(os.path.join(art, "velmar.manifest")):
    if line.startswith("image "):
        parts = line.split()
        keyed[parts[1]] = "transparent=no" not in parts


# The toolbar's places: the rows the game compiles (image, drawn at x, y).
TOOLBAR_ROWS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "play", "Toolbar.inc")
toolbar = [(m[1], m[2], int(m[3]), int(m[4])) for m in
           (re.match(r'TOOLBAR_(BAR|BUTTON)\("(\w+)",\s*(\d+),\s*(\d+)', line) for line in open(TOOLBAR_ROWS)) if m]


def img(name):
    return np.asarray(Image.open(os.path.join(art, "png", name + ".png")).convert("RGB"))


def blit(screen, name, x, y, pattern=None, pw=None):
    a = img(name)
    if pattern is not None:
        a = a[:, pattern * pw:(pattern + 1) * pw]
    h, w = a.shape[:2]
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(800, x + w), min(600, y + h)
    if x1 <= x0 or y1 <= y0:
        return
    src = a[y0 - y:y1 - y, x0 - x:x1 - x]
    dst = screen[y0:y1, x0:x1]
    if keyed[name]:
        m = np.any(src != 0, axis=2)
        dst[m] = src[m]
    else:
        dst[:] = src


def tiled(name):
    t = img(name)
    reps = (600 // t.shape[0] + 1, 800 // t.shape[1] + 1, 1)
    return np.tile(t, reps)[:600, :800].copy()


def save(screen, name):
    Image.fromarray(screen).save(os.path.join(out, name + ".png"))


rng = np.random.default_rng(1)


def backdrop():
    s = tiled("background")
    for r in range(4):
        for c in range(5):
            b = int(rng.integers(3))
            pw = [48, 40, 32][b]
            blit(s, f"piece0{b + 1}", int(rng.integers(160)) + 160 * c - 80, int(rng.integers(150)) + 150 * r - 75,
                 int(rng.integers(23)), pw)
    return s


s = backdrop()
blit(s, "velmar4000", 187, 10)
names = ["bnewgame", "bloadgame", "boptions", "bcredits", "bhighscores", "bgetpuzzles", "bexit", "bsavegame",
         "bresume"]
for i, n in enumerate(names):
    blit(s, n + ["", "sel", "jos"][i % 3], 300, 223 + 36 * i)
blit(s, "mouse", 420, 300)
save(s, "mainmenu")

s = backdrop()
blit(s, "velmar4000", 187, 10)
blit(s, "bprev", 518, 500)
blit(s, "bnextsel", 604, 500)
for k, n in enumerate(range(3, 9)):
    x = [181, 219, 256][k % 3]
    y = 519 + 28 * (k // 3)
    blit(s, f"b{n}x{n}" + ("sel" if n == 4 else ""), x, y)
blit(s, "benables", 337, 553)
blit(s, "bback", 62, 549)
blit(s, "bplaysel", 628, 549)
save(s, "newgame")

s = backdrop()
blit(s, "velmarmic", 10, 10)
blit(s, "savegame", 303, 125)
for i in range(1, 9):
    blit(s, "loc", 138, i * 38 + 170)
blit(s, "sageata01", 115, 2 * 38 + 167)
blit(s, "sageata02", 665, 2 * 38 + 167)
blit(s, "caret", 200, 2 * 38 + 174)
blit(s, "gamesaved", 264, 300)
blit(s, "bbackjos", 62, 549)
blit(s, "bok", 628, 549)
save(s, "savegame")

s = backdrop()
blit(s, "velmarmic", 10, 10)
blit(s, "options", 332, 170)
blit(s, "volume", 410, 345)
blit(s, "volume", 410, 415)
blit(s, "volumebar", 560, 335)
blit(s, "volumebar", 470, 405)
blit(s, "highscores", 303, 93)
blit(s, "bestscoretabel", 46, 154 + 260)
save(s, "options")

s = backdrop()
blit(s, "velmarmic", 10, 10)
blit(s, "credits", 335, 150)
blit(s, "creditsscreen", 50, 250)
blit(s, "loadgame", 303, 40)
save(s, "credits")

for t in ("t1", "t2", "t3", "t4"):
    s = tiled(t)
    blit(s, "welldone", 305, 20)
    for f in range(0, 30, 3):
        blit(s, "finished01", 100 + f * 12, 200, f, 32)
    blit(s, "pause", 707, 586)
    for (kind, n, x, y), look in zip(toolbar, ["", "", "sel", "jos", "", "sel", ""]):
        blit(s, n + look, x, y)
    blit(s, "ttime", 701, 573)
    for p, x in ((1, 718), (10, 728), (2, 738), (7, 748)):
        blit(s, "ttimec", x, 577, p, 9)
    blit(s, "mousehint", 300 - 11, 400 - 18)
    blit(s, "mouseleft", 360 - 11, 400 - 18)
    blit(s, "mouseright", 420 - 23, 400 - 18)
    blit(s, "mouse", 480, 400)
    blit(s, "mousep", 520, 400)
    save(s, "play_" + t)

save(img("vodivezaved").copy(), "intro")
