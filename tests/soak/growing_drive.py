#!/usr/bin/env python3
"""Stands in for the driver to show the soak run notices memory that grows
with time: it stays small for a second, then takes 128 MiB and holds it."""
import time

time.sleep(1.0)
held = [b"x" * (8 << 20) for _ in range(16)]
time.sleep(0.6)
print(len(held))
