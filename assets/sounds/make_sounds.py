#!/usr/bin/env python3
"""Synthesizes the game's sound effects and writes the sound archive's pack manifest.

usage: make_sounds.py OUT_DIR
Writes OUT_DIR/wav/*.wav (16-bit PCM, mono) and, last, OUT_DIR/sounds.manifest.
Every sound is made from fixed seeds, so the files are the same on every build.
"""
import math
import os
import struct
import sys

import numpy as np

RATE = 22050


def t_axis(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(t, attack, decay):
    """Fast rise, exponential fall."""
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-t / decay)


def sweep(f0, f1, t):
    """A sine gliding from f0 to f1 over the length of t (exponential glide)."""
    length = t[-1] if len(t) > 1 else 1
    f = f0 * (f1 / f0) ** (t / length)
    return np.sin(2 * math.pi * np.cumsum(f) / RATE)


def band(noise, low, high):
    """Band-limits a signal in the frequency domain with soft shoulders."""
    spec = np.fft.rfft(noise)
    f = np.fft.rfftfreq(len(noise), 1 / RATE)
    shape = 1 / (1 + (low / np.maximum(f, 1)) ** 4) / (1 + (f / high) ** 4)
    return np.fft.irfft(spec * shape, len(noise))


def bell(freq, t, decay=0.9, index=1.6):
    """An FM bell: a glassy, warm tone for jingles."""
    mod = index * np.exp(-t / (decay * 0.5)) * np.sin(2 * math.pi * freq * 3.5 * t)
    return np.sin(2 * math.pi * freq * t + mod) * env(t, 0.004, decay)


def brass(freq, t, length):
    """A soft brass-like voice: a few harmonics, brightening as it swells."""
    swell = np.clip(t / 0.06, 0, 1) * np.clip((length - t) / 0.25, 0, 1)
    out = np.zeros_like(t)
    for k in range(1, 7):
        out += np.sin(2 * math.pi * freq * k * t * (1 + 0.0008 * k)) / k ** 1.3 * (0.6 + 0.4 * swell)
    return out * swell


def place(out, sound, at):
    i = int(at * RATE)
    n = min(len(sound), len(out) - i)
    if n > 0:
        out[i:i + n] += sound[:n]


def normalise(x, peak):
    return x * (peak / (np.max(np.abs(x)) + 1e-9))


def fade_out(x, seconds=0.01):
    n = min(len(x), int(seconds * RATE))
    x[-n:] *= np.linspace(1, 0, n)
    return x


def pickup():
    t = t_axis(0.11)
    rng = np.random.default_rng(101)
    tick = band(rng.standard_normal(len(t)), 1500, 5000) * env(t, 0.0005, 0.006) * 0.6
    blip = sweep(620, 980, t) * env(t, 0.003, 0.035)
    return normalise(tick + blip, 0.6)


def drop():
    t = t_axis(0.18)
    rng = np.random.default_rng(102)
    thud = sweep(190, 110, t) * env(t, 0.002, 0.05)
    tap = band(rng.standard_normal(len(t)), 200, 1400) * env(t, 0.001, 0.02) * 0.8
    return normalise(thud + tap, 0.55)


def click():
    t = t_axis(0.05)
    rng = np.random.default_rng(103)
    snap = band(rng.standard_normal(len(t)), 2500, 7000) * env(t, 0.0002, 0.003)
    ring = np.sin(2 * math.pi * 2300 * t) * env(t, 0.0005, 0.008) * 0.5
    return normalise(snap + ring, 0.5)


def click2():
    # Two tiny wooden taps, the second a fifth higher: a softer, rounder click.
    out = np.zeros(int(0.1 * RATE))
    for at, f in ((0.0, 880.0), (0.035, 1320.0)):
        t = t_axis(0.06)
        tone = (np.sin(2 * math.pi * f * t) + 0.3 * np.sin(2 * math.pi * f * 2.76 * t)) * env(t, 0.0008, 0.014)
        place(out, tone, at)
    return normalise(out, 0.5)


def applause():
    """A short fanfare over a few seconds of warm applause."""
    length = 4.2
    out = np.zeros(int(length * RATE))
    rng = np.random.default_rng(104)
    # Clap kernels: noise bursts of different colours, like different hands.
    kernels = []
    for k in range(8):
        kt = t_axis(0.045)
        lo, hi = rng.uniform(500, 1100), rng.uniform(2200, 4200)
        kernels.append(band(rng.standard_normal(len(kt)), lo, hi) * env(kt, 0.0008, rng.uniform(0.006, 0.012)))
    claps = np.zeros_like(out)
    density = lambda x: 26 * np.clip(x / 0.35, 0, 1) * np.clip((length - 0.1 - x) / 2.2, 0, 1) ** 1.5
    x = 0.05
    while x < length:
        d = density(x)
        if d > 0.5:
            place(claps, kernels[rng.integers(len(kernels))] * rng.uniform(0.4, 1.0), x)
        x += rng.exponential(1 / max(d, 0.5))
    claps = normalise(claps, 1.0)
    fanfare = np.zeros_like(out)
    notes = [(0.0, 392.0, 0.16), (0.16, 523.25, 0.16), (0.32, 659.25, 0.16), (0.48, 783.99, 1.3)]
    for at, f, dur in notes:
        t = t_axis(dur)
        place(fanfare, brass(f, t, dur), at)
    for f in (523.25, 659.25):   # the held chord under the top note
        t = t_axis(1.3)
        place(fanfare, 0.6 * brass(f, t, 1.3), 0.48)
    fanfare = normalise(fanfare, 1.0)
    mix = 0.55 * claps + 0.5 * fanfare
    return fade_out(normalise(mix, 0.6), 0.3)


def logo_jingle():
    """The intro's jingle: a rising bell arpeggio settling on a major chord."""
    out = np.zeros(int(2.6 * RATE))
    for at, f in ((0.0, 392.0), (0.14, 523.25), (0.28, 659.25), (0.42, 783.99)):
        place(out, bell(f, t_axis(1.6), 0.7), at)
    for f in (523.25, 659.25, 783.99, 1046.5):
        place(out, 0.55 * bell(f, t_axis(2.0), 1.1, index=1.0), 0.62)
    t = t_axis(2.0)
    pad = sum(np.sin(2 * math.pi * f * t) for f in (130.81, 196.0)) * np.clip(t / 0.3, 0, 1) * np.exp(-t / 0.9)
    place(out, 0.35 * pad, 0.55)
    return fade_out(normalise(out, 0.6), 0.2)


def write_wav(path, samples):
    data = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2").tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


SOUNDS = [("pickup", pickup, ""), ("drop", drop, ""), ("click", click, ""), ("click2", click2, ""),
          ("applause01", applause, " maxplaying=1"), ("vodivezaved", logo_jingle, " maxplaying=1")]


def main():
    out_dir = sys.argv[1]
    wav_dir = os.path.join(out_dir, "wav")
    os.makedirs(wav_dir, exist_ok=True)
    lines = ["# velmar-dxg manifest; generated by assets/sounds/make_sounds.py, do not edit."]
    for name, make, options in SOUNDS:
        write_wav(os.path.join(wav_dir, name + ".wav"), make())
        lines.append(f"sound {name} wav/{name}.wav{options}")
    manifest = os.path.join(out_dir, "sounds.manifest")
    with open(manifest + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(manifest + ".tmp", manifest)


if __name__ == "__main__":
    main()
