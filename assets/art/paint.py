"""Drawing helpers shared by the artwork generators.

Everything is drawn supersampled on an RGBA layer and brought down to its
final size, then flattened onto the colour the image will be shown over
(the "matte"): the archive keeps only RGB, so soft edges must already be
mixed with their surroundings. Pixels left fully uncovered become the
colour key; opaque pixels never equal the key.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor

# The multiple of the board the art is being drawn at: 1 for the archive the
# game keeps in its colour key, 2..4 for the sharp twins, which keep each
# pixel's coverage in an alpha channel instead.
SCALE = 1

# The game's warm palette.
PEACH = (255, 208, 183)      # menu text
FRAME = (255, 199, 145)      # picture frame
AMBER = (239, 169, 107)
BRONZE = (168, 99, 38)
LIGHT_AMBER = (255, 199, 148)
DARK_BROWN = (52, 30, 18)
DEEP_BROWN = (34, 19, 11)
CREAM = (255, 240, 222)

# Average colour of the menu backdrop tile, the matte of everything shown on menus.
MENU_MATTE = (58, 34, 21)
# Colour of the play toolbar, the matte of its buttons.
TOOLBAR_MATTE = (62, 37, 22)

FONT_DIR = "/usr/share/fonts/truetype/liberation2"


def set_font_dir(path):
    global FONT_DIR
    FONT_DIR = path


def set_scale(k):
    global SCALE
    SCALE = k


def supersampling(ss, k):
    """Samples per final pixel (per side) of a layer drawn at scale k whose 1x look uses ss.

    A twin is drawn from its geometry at k times the size; it keeps at least 2 samples a side
    and about twice the 1x density per board pixel."""
    return ss if k == 1 else max(2, round(2 * ss / k))


def fine_coords(n, k):
    """Centres of the n * k pixels of a scale-k twin in the 1x pixel coordinates (pixel i at i)."""
    return (np.arange(n * k) + 0.5) / k - 0.5


def font(size, bold=True, serif=False, italic=False):
    family = "LiberationSerif" if serif else "LiberationSans"
    style = {(False, False): "Regular", (True, False): "Bold",
             (False, True): "Italic", (True, True): "BoldItalic"}[(bold, italic)]
    return ImageFont.truetype(os.path.join(FONT_DIR, f"{family}-{style}.ttf"), size)


class Layer:
    """An RGBA drawing layer of w x h board pixels, drawn at SS times the size.

    At SCALE k the final image is k times w x h; every coordinate stays in board pixels and
    self.ss is the number of drawing pixels per board pixel."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.base_ss = w, h, ss
        self.k = SCALE
        self.down = supersampling(ss, self.k)
        self.ss = self.k * self.down
        self.img = Image.new("RGBA", (w * self.ss, h * self.ss), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def like(self):
        """An empty layer of the same size and sampling."""
        return Layer(self.w, self.h, self.base_ss)

    def s(self, v):
        return v * self.ss

    def pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def box(self, x0, y0, x1, y1):
        return [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1]

    def rounded(self, x0, y0, x1, y1, r, fill=None, outline=None, width=0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=r * self.ss,
                                    fill=fill, outline=outline, width=int(width * self.ss))

    def polygon(self, points, fill=None, outline=None, width=0):
        if fill is not None:
            self.draw.polygon(self.pts(points), fill=fill)
        if outline is not None and width > 0:
            pts = self.pts(points)
            self.draw.line(pts + [pts[0]], fill=outline, width=int(width * self.ss), joint="curve")

    def line(self, points, fill, width):
        self.draw.line(self.pts(points), fill=fill, width=max(1, int(width * self.ss)), joint="curve")

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=0):
        self.draw.ellipse([(cx - rx) * self.ss, (cy - ry) * self.ss, (cx + rx) * self.ss, (cy + ry) * self.ss],
                          fill=fill, outline=outline, width=int(width * self.ss))

    def text(self, x, y, s, fnt_size, fill, bold=True, serif=False, italic=False, anchor="la"):
        f = font(int(fnt_size * self.ss), bold, serif, italic)
        self.draw.text((x * self.ss, y * self.ss), s, font=f, fill=fill, anchor=anchor)

    def paste_gradient(self, mask_layer_img, top, bottom, horizontal=False):
        """Fill the opaque part of a mask with a two-colour gradient."""
        w, h = self.img.size
        t = np.linspace(0.0, 1.0, w if horizontal else h)[None, :, None] if horizontal else \
            np.linspace(0.0, 1.0, h)[:, None, None]
        grad = np.array(top, float) * (1 - t) + np.array(bottom, float) * t
        grad = np.broadcast_to(grad, (h, w, 3)).astype(np.uint8)
        g = Image.fromarray(grad, "RGB").convert("RGBA")
        g.putalpha(mask_layer_img)
        self.img = Image.alpha_composite(self.img, g)
        self.draw = ImageDraw.Draw(self.img)

    def mask(self):
        return Image.new("L", self.img.size, 0)

    def compose(self, other):
        self.img = Image.alpha_composite(self.img, other.img)
        self.draw = ImageDraw.Draw(self.img)

    def blur(self, radius):
        self.img = self.img.filter(ImageFilter.GaussianBlur(radius * self.ss))
        self.draw = ImageDraw.Draw(self.img)

    def final(self):
        """The layer at its final size, premultiplied-correct downsampling."""
        if self.k != 1:
            return self._final_in_bands()
        arr = np.asarray(self.img, dtype=np.float32) / 255.0
        a = arr[..., 3:4]
        prem = np.concatenate([arr[..., :3] * a, a], axis=2)
        h, w = self.h, self.w
        prem = prem.reshape(h, self.ss, w, self.ss, 4).mean(axis=(1, 3))
        return prem  # premultiplied RGBA floats 0..1

    def _final_in_bands(self):
        # The same reduction a band of rows at a time: a 4x splash is 6400 x 4800 drawing pixels.
        d, fw, fh = self.down, self.w * self.k, self.h * self.k
        src = np.asarray(self.img)
        out = np.empty((fh, fw, 4), np.float32)
        band = max(1, (1 << 22) // (fw * d * d))
        for y0 in range(0, fh, band):
            y1 = min(fh, y0 + band)
            arr = src[y0 * d:y1 * d].astype(np.float32) / 255.0
            a = arr[..., 3:4]
            prem = np.concatenate([arr[..., :3] * a, a], axis=2)
            out[y0:y1] = prem.reshape(y1 - y0, d, fw, d, 4).mean(axis=(1, 3))
        return out


def gradient_fill(layer, shape_mask_fn, top, bottom):
    """Draws a shape (given as a function drawing onto an ImageDraw in white) filled with a vertical gradient."""
    m = layer.mask()
    shape_mask_fn(ImageDraw.Draw(m))
    layer.paste_gradient(m, top, bottom)


def twin_rgba(prem, key=(0, 0, 0)):
    """A twin's pixels: straight colour plus coverage as alpha; fully uncovered pixels keep the key colour."""
    a = prem[..., 3:4]
    rgb = prem[..., :3] / np.maximum(a, 1e-6)
    alpha = np.clip(np.round(a * 255.0), 0, 255).astype(np.uint8)
    out = np.concatenate([np.clip(np.round(rgb * 255.0), 0, 255).astype(np.uint8), alpha], axis=2)
    out[alpha[..., 0] == 0] = tuple(key) + (0,)
    return out


def flatten(prem, matte, key=(0, 0, 0), threshold=0.04):
    """Mixes a premultiplied layer onto the matte; uncovered pixels become the key colour.

    A twin (SCALE > 1) keeps the coverage instead: it is laid on what is really behind it."""
    if SCALE != 1:
        return twin_rgba(prem, key)
    a = prem[..., 3:4]
    rgb = prem[..., :3] + (1.0 - a) * (np.array(matte, np.float32) / 255.0)
    out = np.clip(np.round(rgb * 255.0), 0, 255).astype(np.uint8)
    out = keep_off_key(out, key)
    out[a[..., 0] < threshold] = key
    return out


def flatten_hard(prem, key=(0, 0, 0), threshold=0.5):
    """For art shown over anything (pointers, sparkles): no mixing, a crisp cut at half coverage."""
    if SCALE != 1:
        return twin_rgba(prem, key)
    a = prem[..., 3:4]
    rgb = prem[..., :3] / np.maximum(a, 1e-6)
    out = np.clip(np.round(rgb * 255.0), 0, 255).astype(np.uint8)
    out = keep_off_key(out, key)
    out[a[..., 0] < threshold] = key
    return out


def keep_off_key(rgb, key):
    """Nudges opaque pixels that happen to equal the key colour so they are not punched out."""
    k = np.array(key, np.uint8)
    hit = np.all(rgb == k, axis=2)
    if key == (0, 0, 0):
        rgb[hit] = (8, 8, 8)
    else:
        nudged = k.astype(int) + np.where(k < 128, 3, -3)
        rgb[hit] = nudged.astype(np.uint8)
    return rgb


def opaque(rgb_array):
    """An opaque picture: no pixel may vanish under the black key even if drawn keyed."""
    return keep_off_key(np.asarray(rgb_array, np.uint8).copy(), (0, 0, 0))


def save(arr, path):
    Image.fromarray(np.asarray(arr, np.uint8), "RGB").save(path, optimize=False)


def png_bytes(rgba):
    """An 8-bit RGBA PNG of the array, in memory."""
    import io
    buf = io.BytesIO()
    Image.fromarray(np.asarray(rgba, np.uint8), "RGBA").save(buf, "PNG", optimize=False)
    return buf.getvalue()


def jigsaw_outline(size, sides, steps=10):
    """Outline of a jigsaw piece with a square body of the given size at (0, 0).

    sides: four numbers for top, right, bottom, left: 1 knob out, -1 knob in, 0 flat.
    Returns a list of points, clockwise, in body units (knobs reach 0.25 x size out).
    """
    tab = [((0.35, 0), (0.42, 0), (0.45, -0.04), (0.41, -0.10)),
           ((0.41, -0.10), (0.36, -0.18), (0.41, -0.26), (0.50, -0.26)),
           ((0.50, -0.26), (0.59, -0.26), (0.64, -0.18), (0.59, -0.10)),
           ((0.59, -0.10), (0.55, -0.04), (0.58, 0), (0.65, 0))]

    def edge(kind):
        pts = [(0.0, 0.0)]
        if kind != 0:
            for p0, p1, p2, p3 in tab:
                for i in range(1, steps + 1):
                    t = i / steps
                    u = 1 - t
                    x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
                    y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
                    pts.append((x, y * kind))
        pts.append((1.0, 0.0))
        return pts

    out = []
    # Each edge is made along +x with "out" as -y, then laid along its side:
    # origin, direction along the side, and the inward normal.
    placements = [((0, 0), (1, 0), (0, 1)),    # top
                  ((1, 0), (0, 1), (-1, 0)),   # right
                  ((1, 1), (-1, 0), (0, -1)),  # bottom
                  ((0, 1), (0, -1), (1, 0))]   # left
    for ((ox, oy), (dx, dy), (nx, ny)), kind in zip(placements, sides):
        for ex, ey in edge(kind)[:-1]:
            out.append(((ox + dx * ex + nx * ey) * size, (oy + dy * ex + ny * ey) * size))
    return out


def rotate_points(points, angle, cx, cy):
    c, s = math.cos(angle), math.sin(angle)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]
