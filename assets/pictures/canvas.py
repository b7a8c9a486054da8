"""Noise, gradients and compositing for the picture generator (float RGB arrays, 0..1)."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter


def rng(seed):
    return np.random.default_rng(seed)


def smooth_noise(h, w, cells, r):
    """One octave: a coarse random grid smoothly enlarged."""
    gh, gw = max(2, int(cells * h / max(h, w)) + 2), max(2, int(cells * w / max(h, w)) + 2)
    grid = (r.random((gh, gw)) * 255).astype(np.uint8)
    big = Image.fromarray(grid, "L").resize((w, h), Image.BICUBIC)
    return np.asarray(big, np.float32) / 255.0


def fbm(h, w, seed, octaves=5, base=4, gain=0.5):
    r = rng(seed)
    total, amp, norm = np.zeros((h, w), np.float32), 1.0, 0.0
    cells = base
    for _ in range(octaves):
        total += amp * smooth_noise(h, w, cells, r)
        norm += amp
        amp *= gain
        cells *= 2
    return total / norm


def fbm1d(n, seed, octaves=6, base=3, gain=0.55):
    return fbm(1, n, seed, octaves, base, gain)[0]


def vgrad(h, w, stops):
    """Vertical gradient through [(pos 0..1, (r, g, b) 0..255), ...]."""
    y = np.linspace(0, 1, h)
    out = np.empty((h, w, 3), np.float32)
    pos = [p for p, _ in stops]
    for k in range(3):
        out[..., k] = np.interp(y, pos, [c[k] / 255.0 for _, c in stops])[:, None]
    return out


def cmap(t, stops):
    pos = [p for p, _ in stops]
    out = np.empty(t.shape + (3,), np.float32)
    for k in range(3):
        out[..., k] = np.interp(t, pos, [c[k] / 255.0 for _, c in stops])
    return out


def col(rgb):
    return np.array(rgb, np.float32) / 255.0


def mix(base, colour, alpha):
    """Blends a colour (or image) over base with a per-pixel alpha (h, w)."""
    a = np.clip(alpha, 0, 1)[..., None]
    return base * (1 - a) + np.asarray(colour, np.float32) * a


def ridge_mask(h, w, line):
    """Mask of everything below a per-column height line (pixel rows), soft by half a pixel."""
    y = np.arange(h, dtype=np.float32)[:, None]
    return np.clip(y - line[None, :] + 0.5, 0, 1)


def glow(h, w, cx, cy, radius, power=2.0):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.hypot(xx - cx, yy - cy) / radius
    return np.clip(1 - d, 0, 1) ** power


class Shapes:
    """Anti-aliased vector shapes drawn supersampled, returned as an alpha mask."""

    def __init__(self, h, w, ss=3):
        self.h, self.w, self.ss = h, w, ss
        self.img = Image.new("L", (w * ss, h * ss), 0)
        self.d = ImageDraw.Draw(self.img)

    def ellipse(self, cx, cy, rx, ry, value=255):
        s = self.ss
        self.d.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=value)

    def polygon(self, pts, value=255):
        self.d.polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=value)

    def rect(self, x0, y0, x1, y1, value=255):
        s = self.ss
        self.d.rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=value)

    def line(self, pts, width, value=255):
        self.d.line([(x * self.ss, y * self.ss) for x, y in pts], fill=value, width=max(1, int(width * self.ss)))

    def mask(self, blur=0.0):
        img = self.img
        if blur > 0:
            img = img.filter(ImageFilter.GaussianBlur(blur * self.ss))
        img = img.resize((self.w, self.h), Image.BOX)
        return np.asarray(img, np.float32) / 255.0


class Painter:
    """Draws many coloured shapes (each with its own colour) in order, supersampled."""

    def __init__(self, base, ss=3):
        self.h, self.w = base.shape[:2]
        self.ss = ss
        big = Image.fromarray((np.clip(base, 0, 1) * 255).astype(np.uint8), "RGB")
        self.img = big.resize((self.w * ss, self.h * ss), Image.BICUBIC)
        self.d = ImageDraw.Draw(self.img)

    def c(self, rgb):
        return tuple(int(max(0, min(255, v))) for v in rgb)

    def ellipse(self, cx, cy, rx, ry, rgb):
        s = self.ss
        self.d.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=self.c(rgb))

    def polygon(self, pts, rgb):
        self.d.polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=self.c(rgb))

    def line(self, pts, width, rgb):
        self.d.line([(x * self.ss, y * self.ss) for x, y in pts], fill=self.c(rgb), width=max(1, int(width * self.ss)))

    def rect(self, x0, y0, x1, y1, rgb):
        s = self.ss
        self.d.rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=self.c(rgb))

    def result(self):
        small = self.img.resize((self.w, self.h), Image.BOX)
        return np.asarray(small, np.float32) / 255.0


def blur(img, radius):
    pil = Image.fromarray((np.clip(img, 0, 1) * 255).astype(np.uint8), "RGB")
    pil = pil.filter(ImageFilter.GaussianBlur(radius))
    return np.asarray(pil, np.float32) / 255.0


def grain(img, seed, amount=0.012):
    return img + rng(seed).normal(0, amount, img.shape).astype(np.float32)


def vignette(img, strength=0.25):
    h, w = img.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.hypot((xx - w / 2) / (w / 2), (yy - h / 2) / (h / 2))
    return img * (1 - strength * np.clip(d - 0.5, 0, 1) ** 1.5)[..., None]


def save_jpeg(img, path):
    arr = (np.clip(img, 0, 1) * 255 + 0.5).astype(np.uint8)
    Image.fromarray(arr, "RGB").save(path, "JPEG", quality=90, optimize=True)


def polar(h, w, cx=None, cy=None):
    cx = w / 2 if cx is None else cx
    cy = h / 2 if cy is None else cy
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    return np.hypot(xx - cx, yy - cy), np.arctan2(yy - cy, xx - cx)


TAU = 2 * math.pi
