#!/usr/bin/env python3
"""Writes the configuration file as first installed, unless the player already has one.

usage: make_config.py GAME_DIR/velmar.cfg STAMP
Layout: "VLMR", version 256, one byte per option, eight slot names and ten
high-score records (short strings are a length byte and the characters).
The options, their order and their defaults are those of the game's own
table (src/core/Settings.h: the fields of Settings and the rows of
ConfigOptions), read from there.
"""
import os
import re
import struct
import sys

SETTINGS_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "core", "Settings.h")
SLOT_COUNT, HIGH_SCORE_COUNT = 8, 10


def option_defaults(header):
    """The options' default values in the order of ConfigOptions."""
    text = open(header, encoding="utf-8").read()
    struct_body = re.search(r"struct Settings \{(.*?)\n\};", text, re.S)
    rows = re.findall(r'ConfigOption\{"(\w+)", &Settings::(\w+), (-?\d+), (-?\d+),', text)
    if not struct_body or not rows:
        sys.exit(f"{header}: no Settings struct or ConfigOptions rows found")
    initial = dict(re.findall(r"^\s*\w+ (\w+) = (\w+);", struct_body.group(1), re.M))
    values = []
    for name, field, low, high in rows:
        text_value = initial.get(field)
        if text_value is None:
            sys.exit(f"{header}: Settings::{field} has no default value")
        value = {"true": 1, "false": 0}.get(text_value)
        value = int(text_value) if value is None else value
        if not int(low) <= value <= int(high):
            sys.exit(f"{header}: the default of {name} is outside {low}..{high}")
        values.append(value)
    return values


def short_string(text):
    data = text.encode("latin-1")[:255]
    return bytes([len(data)]) + data


def first_config():
    out = bytearray(b"VLMR")
    out += struct.pack("<H", 256)
    out += bytes(value & 0xFF for value in option_defaults(SETTINGS_H))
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
