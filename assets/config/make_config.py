#!/usr/bin/env python3
"""Writes the configuration file as first installed, unless the player already has one.

usage: make_config.py GAME_DIR/velmar.cfg STAMP
Layout: "VLMR", version 256, six setting bytes, eight slot names and ten
high-score records (short strings are a length byte and the characters).
"""
import os
import struct
import sys

ROTATE_PIECES = 0
GRID_SIZE_CODE = 1          # 3x3
MUSIC_ON, MUSIC_VOLUME = 1, 176
SOUNDS_ON, SOUNDS_VOLUME = 1, 200
SLOT_COUNT, HIGH_SCORE_COUNT = 8, 10


def short_string(text):
    data = text.encode("latin-1")[:255]
    return bytes([len(data)]) + data


def first_config():
    out = bytearray(b"VLMR")
    out += struct.pack("<H", 256)
    out += bytes([ROTATE_PIECES, GRID_SIZE_CODE, MUSIC_ON, MUSIC_VOLUME, SOUNDS_ON, SOUNDS_VOLUME])
    for _ in range(SLOT_COUNT):
        out += short_string("Empty Slot")
    for _ in range(HIGH_SCORE_COUNT):
        # Player name, picture name, pieces, time in ms, score.
        out += short_string("") + short_string("") + struct.pack("<BIH", 0, 0, 0)
    return bytes(out)


def main():
    target, stamp = sys.argv[1], sys.argv[2]
    if not os.path.exists(target):
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + ".tmp", "wb") as f:
            f.write(first_config())
        os.replace(target + ".tmp", target)
    with open(stamp, "w") as f:
        f.write("velmar.cfg present\n")


if __name__ == "__main__":
    main()
