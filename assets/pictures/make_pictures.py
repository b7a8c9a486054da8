#!/usr/bin/env python3
"""Paints the puzzle pictures shipped with the game into its Images folder.

usage: make_pictures.py IMAGES_DIR STAMP [NAME ...]
Only the pictures listed in PICTURES are written; players' own JPEG files in
the folder are left alone. With names given, only those are painted (handy
while working on one picture).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import landscapes  # noqa: E402
import patterns  # noqa: E402
from canvas import save_jpeg  # noqa: E402

PICTURES = [
    ("Mountain Lake", landscapes.mountain_lake),
    ("Rolling Hills", landscapes.rolling_hills),
    ("Seaside Dusk", landscapes.seaside_dusk),
    ("Poppy Field", landscapes.poppy_field),
    ("Northern Lights", landscapes.night_aurora),
    ("Desert Dunes", landscapes.desert_dunes),
    ("Autumn Forest", landscapes.autumn_forest),
    ("Lighthouse", landscapes.lighthouse),
    ("City Sunset", landscapes.skyline),
    ("Tulip Rows", landscapes.tulip_rows),
    ("Balloons", landscapes.balloons),
    ("Sunflower", landscapes.sunflower),
    ("Stained Glass", patterns.stained_glass),
    ("Mandala", patterns.mandala),
    ("Fractal Spiral", patterns.fractal),
    ("Patchwork Quilt", patterns.quilt),
    ("Coral Reef", patterns.reef),
    ("Marbled Paper", patterns.marbled),
    ("Kaleidoscope", patterns.kaleidoscope),
]


def main():
    out_dir, stamp = sys.argv[1], sys.argv[2]
    only = set(sys.argv[3:])
    os.makedirs(out_dir, exist_ok=True)
    for name, paint in PICTURES:
        if only and name not in only:
            continue
        start = time.time()
        path = os.path.join(out_dir, name + ".jpg")
        save_jpeg(paint(), path + ".tmp")
        os.replace(path + ".tmp", path)
        if os.environ.get("VELMAR_CONTENT_TIMING"):
            print(f"{name}: {time.time() - start:.2f}s")
    with open(stamp, "w") as f:
        f.write("\n".join(n for n, _ in PICTURES) + "\n")


if __name__ == "__main__":
    main()
