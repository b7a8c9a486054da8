#!/usr/bin/env python3
# Writes slot_3x3.sav, the hand-made saved game the records tests read.
# Values follow a pattern the test restates: cell k (row by row, 0..8).
import struct

path = b"Images/Sunset.jpg"
out = bytearray(b"VLSV")
out += bytes([len(path)]) + path
out += bytes([1]) + struct.pack("<hI", 2, 123456)
for k in range(9):
    centre = -5 if k == 8 else 40 + k
    out += struct.pack("<iiiiB", 10 + k, 20 + k, 30 + k, centre, k % 2) + b"\0\0\0"
    out += struct.pack("<iiiB", 50 + k, 60 + k, 70 + k, (200 + k) & 0xFF)
for r in range(10):
    for c in range(10):
        i = r * 10 + c
        out += bytes([i % 2, (i // 2) % 2, (i // 3) % 2, (i // 5) % 2])
for k in range(9):
    out += struct.pack("<hhhB", -3 + 90 * k, 500 + k, 300 if k == 4 else k + 1, k % 4)
open("slot_3x3.sav", "wb").write(out)
