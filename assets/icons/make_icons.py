#!/usr/bin/env python3
"""Draws the game's desktop icon, the emblem of four interlocking pieces, at
every size the hicolor theme asks for.

usage: make_icons.py OUT_DIR STAMP
Writes OUT_DIR/<n>x<n>/apps/velmar.png for n in SIZES (the hicolor theme's
layout), then STAMP.
"""
import os
import sys

import numpy as np
from PIL import Image

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art")
sys.path.insert(0, ART)

import menu_art  # noqa: E402
import paint  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def icon(size):
    # Small icons are drawn with more supersampling so the knobs stay round.
    layer = paint.Layer(size, size, max(paint.SS, 512 // size))
    # The emblem's shadow reaches a little right and down: keep it inside.
    menu_art.emblem(layer, size * 0.48, size * 0.47, size * 0.86)
    prem = layer.final()
    alpha = prem[..., 3:4]
    rgb = np.where(alpha > 0, prem[..., :3] / np.maximum(alpha, 1e-6), 0)
    rgba = np.concatenate([rgb, alpha], axis=2)
    return Image.fromarray(np.clip(rgba * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def main():
    out_dir, stamp = sys.argv[1], sys.argv[2]
    for size in SIZES:
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "velmar.png")
        icon(size).save(path + ".tmp.png", optimize=True)
        os.replace(path + ".tmp.png", path)
    with open(stamp, "w") as f:
        f.write(" ".join(str(s) for s in SIZES) + "\n")


if __name__ == "__main__":
    main()
