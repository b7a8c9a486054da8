#!/usr/bin/env python3
"""Puts the two looks' screenshots (scripts/window_shots.sh) side by side.

    looks_side_by_side.py SHOTS_DIR OUT_DIR

For each screen, OUT_DIR/<screen>.jpg holds both whole screens at half size
(classic left, sharp right) and OUT_DIR/<screen>_detail.png a part of each at
the screen's own pixels, where the difference shows.
"""
import os
import sys

from PIL import Image, ImageDraw

shots, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
screens = sorted({n[len("sharp_"):-4] for n in os.listdir(shots) if n.startswith("sharp_") and n.endswith(".png")})
for screen in screens:
    classic = Image.open(os.path.join(shots, f"classic_{screen}.png")).convert("RGB")
    sharp = Image.open(os.path.join(shots, f"sharp_{screen}.png")).convert("RGB")
    w, h = classic.size
    half = (w // 2, h // 2)
    whole = Image.new("RGB", (half[0] * 2 + 8, half[1]), "white")
    whole.paste(classic.resize(half, Image.LANCZOS), (0, 0))
    whole.paste(sharp.resize(half, Image.LANCZOS), (half[0] + 8, 0))
    whole.save(os.path.join(out, f"{screen}.jpg"), quality=90)
    # The middle of the board's lower half at 1:1: pieces, buttons, text.
    cw, ch = min(640, w // 3), min(400, h // 3)
    box = (w // 2 - cw // 2, h * 5 // 8 - ch // 2, w // 2 + cw // 2, h * 5 // 8 + ch // 2)
    detail = Image.new("RGB", (cw * 2 + 8, ch + 24), "white")
    detail.paste(classic.crop(box), (0, 24))
    detail.paste(sharp.crop(box), (cw + 8, 24))
    draw = ImageDraw.Draw(detail)
    draw.text((4, 4), "classic", fill="black")
    draw.text((cw + 12, 4), "sharp", fill="black")
    detail.save(os.path.join(out, f"{screen}_detail.png"))
