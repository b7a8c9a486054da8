"""The drifting jigsaw pieces of the menu backdrop: 23-frame turning animations."""
import math

import numpy as np

import paint

FRAMES = 23

# name, frame size, sides (top, right, bottom, left), face colours light/dark, tilt of the turning axis.
# The smaller, darker pieces drift slower on the menus and read as farther away.
VARIANTS = [
    ("piece01", 48, (1, -1, -1, 1), (255, 196, 120), (214, 124, 48), 0.35),
    ("piece02", 40, (-1, 1, 1, -1), (255, 214, 186), (222, 150, 112), -0.30),
    ("piece03", 32, (1, 1, -1, -1), (196, 120, 72), (132, 70, 36), 0.55),
]

BACK_LIGHT = (176, 146, 112)   # the grey cardboard of a piece's back
BACK_DARK = (120, 96, 72)


def shade(colour, f):
    return tuple(int(max(0, min(255, c * f))) for c in colour)


def turned_outline(points, cx, cy, tilt, cos_t):
    """Projects a flat outline turned about an axis through (cx, cy) tilted by `tilt` from vertical."""
    ca, sa = math.cos(tilt), math.sin(tilt)
    out = []
    for x, y in points:
        dx, dy = x - cx, y - cy
        u = dx * ca + dy * sa       # across the axis
        v = -dx * sa + dy * ca      # along the axis
        u *= cos_t
        out.append((cx + u * ca - v * sa, cy + u * sa + v * ca))
    return out


def draw_turning_piece(layer, ox, oy, size, sides, light, dark, tilt, theta):
    body = size * 0.6
    base = paint.jigsaw_outline(body, sides)
    cx = cy = size / 2
    pts = [(x + cx - body / 2, y + cy - body / 2) for x, y in base]
    cos_t, sin_t = math.cos(theta), math.sin(theta)
    face = turned_outline(pts, cx, cy, tilt, cos_t)
    # Cardboard thickness: the same outline a little behind, toward the side turning away.
    depth = 1.6 * (size / 48) * sin_t
    ux, uy = math.cos(tilt) * depth, math.sin(tilt) * depth
    side = [(x + ux + ox, y + uy + oy) for x, y in face]
    face = [(x + ox, y + oy) for x, y in face]
    layer.polygon(side, fill=(70, 40, 22, 255))
    # Light comes from the upper left: brightest slightly before facing the viewer.
    lit = 0.55 + 0.45 * abs(math.cos(theta - 0.35))
    if cos_t >= 0:
        top, bottom = shade(light, lit), shade(dark, lit)
        edge = shade(dark, 0.55 * lit)
    else:
        top, bottom = shade(BACK_LIGHT, lit), shade(BACK_DARK, lit)
        edge = shade(BACK_DARK, 0.6)
    m = layer.mask()
    from PIL import ImageDraw
    ImageDraw.Draw(m).polygon(layer.pts(face), fill=255)
    layer.paste_gradient(m, top, bottom)
    layer.polygon(face, outline=edge + (255,), width=0.9)
    if cos_t > 0.2:
        # A soft highlight along the upper rim of the face.
        hl = [(x - 0.3, y - 0.3) for x, y in face[: len(face) // 4 + 1]]
        layer.line(hl, fill=shade(light, 1.15) + (int(160 * cos_t),), width=0.8)


def make(archive):
    for name, size, sides, light, dark, tilt in VARIANTS:
        layer = paint.Layer(size * FRAMES, size)
        for f in range(FRAMES):
            theta = 2 * math.pi * f / FRAMES
            draw_turning_piece(layer, f * size, 0, size, sides, light, dark, tilt, theta)
        rgb = paint.flatten(layer.final(), paint.MENU_MATTE)
        archive.add(name, rgb, pattern=(size, size))


def piece_shape_mask(w, h, body, sides, x0, y0, ss=1):
    """A boolean mask of a flat jigsaw piece, for logos and decorations."""
    from PIL import Image, ImageDraw
    img = Image.new("L", (w * ss, h * ss), 0)
    pts = [((x + x0) * ss, (y + y0) * ss) for x, y in paint.jigsaw_outline(body, sides)]
    ImageDraw.Draw(img).polygon(pts, fill=255)
    return np.asarray(img) > 127
