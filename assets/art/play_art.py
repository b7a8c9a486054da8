"""Artwork of the play screen: table textures, toolbar, clock, pointers, finish."""
import math

import numpy as np
from PIL import Image, ImageDraw

import menu_art
import paint
import widgets

CLOCK_FILL = (24, 13, 7)
POINTER_RIM = (34, 17, 8)

# Where the "press P to hold" note shows through the toolbar (image coordinates of "toolbar").
# The note is drawn before the toolbar, so the toolbar leaves this strip open.
HOLD_WINDOW = (234, 22, 334, 31)


def seamless(n, smooth, seed, stretch=1.0, k=1):
    return menu_art.periodic_noise(n, smooth, seed, stretch, k)


def board_coords(n, k):
    """The 1x pixel coordinates of a tile's pixels at scale k (0..n-1 at k = 1)."""
    return np.arange(n, dtype=float) if k == 1 else paint.fine_coords(n, k)


def row_band(rgb, row, k, factor):
    """Multiplies one 1x row of a tile, the k rows of a twin, by factor."""
    rgb[row * k:(row + 1) * k] *= factor


def colour_map(t, stops):
    """Maps values 0..1 through colour stops [(pos, (r, g, b)), ...]."""
    pos = np.array([p for p, _ in stops])
    cols = np.array([c for _, c in stops], float)
    out = np.empty(t.shape + (3,))
    for k in range(3):
        out[..., k] = np.interp(t, pos, cols[:, k])
    return out


def wood_tile(n=128, k=1):
    y = board_coords(n, k)[:, None] / n
    warp = 0.9 * seamless(n, 14, 21, 6, k) + 0.2 * seamless(n, 4, 22, 6, k)
    grain = 0.5 + 0.5 * np.sin(2 * math.pi * (5 * y + 0.12 * warp))
    fibres = seamless(n, 1.2, 23, 12, k)
    t = np.clip(0.55 * grain ** 2 + 0.12 * fibres + 0.25 + 0.08 * warp, 0, 1)
    rgb = colour_map(t, [(0, (96, 58, 30)), (0.5, (138, 88, 48)), (1, (168, 112, 64))])
    row_band(rgb, 0, k, 0.62)      # plank seams, one per tile edge and one in the middle
    row_band(rgb, n // 2, k, 0.62)
    row_band(rgb, 1, k, 1.08)
    row_band(rgb, n // 2 + 1, k, 1.08)
    return paint.opaque(np.clip(rgb, 0, 255).round())


def felt_tile(n=128, k=1):
    t = 0.5 + 0.16 * seamless(n, 20, 31, k=k) + 0.10 * seamless(n, 1.2, 32, k=k)
    rgb = colour_map(np.clip(t, 0, 1), [(0, (22, 52, 38)), (0.5, (36, 78, 56)), (1, (58, 104, 74))])
    return paint.opaque(np.clip(rgb, 0, 255).round())


def cork_tile(n=128, k=1):
    rng = np.random.default_rng(41)
    base = 0.5 + 0.18 * seamless(n, 10, 42, k=k) + 0.15 * seamless(n, 1.0, 43, k=k)
    rgb = colour_map(np.clip(base, 0, 1), [(0, (120, 80, 42)), (0.5, (176, 126, 76)), (1, (214, 168, 112))])
    # Dark granules, wrapped around the tile edges.
    if k == 1:
        yy, xx = np.mgrid[0:n, 0:n]
    else:
        yy, xx = np.meshgrid(board_coords(n, k), board_coords(n, k), indexing="ij")
    for _ in range(220):
        cx, cy, r = rng.uniform(0, n), rng.uniform(0, n), rng.uniform(0.6, 1.8)
        dx = np.minimum(abs(xx - cx), n - abs(xx - cx))
        dy = np.minimum(abs(yy - cy), n - abs(yy - cy))
        d = np.hypot(dx, dy)
        # The granule's rim is one pixel wide at every scale.
        rgb *= (1 - 0.35 * np.clip((r - d) * k + 0.5, 0, 1))[..., None]
    return paint.opaque(np.clip(rgb, 0, 255).round())


def velvet_tile(n=128, k=1):
    t = 0.5 + 0.2 * seamless(n, 26, 51, k=k) + 0.06 * seamless(n, 1.0, 52, k=k)
    x = board_coords(n, k)[None, :] / n
    ribs = 0.04 * np.sin(2 * math.pi * 32 * x)
    rgb = colour_map(np.clip(t + ribs, 0, 1), [(0, (58, 16, 20)), (0.5, (98, 30, 34)), (1, (136, 52, 50))])
    return paint.opaque(np.clip(rgb, 0, 255).round())


def toolbar():
    w, h = 334, 31
    layer = paint.Layer(w, h)
    layer.rounded(0, 0, w + 14, h + 14, 12, fill=(24, 12, 6, 255))
    m = layer.mask()
    ImageDraw.Draw(m).rounded_rectangle(layer.box(1, 1, w + 14, h + 14), radius=11 * layer.ss, fill=255)
    layer.paste_gradient(m, (92, 54, 30), paint.TOOLBAR_MATTE)
    layer.line([(10, 1.5), (w, 1.5)], fill=paint.AMBER + (255,), width=1.2)
    # A little emblem piece at the left end.
    pts = [(x + 16, y + 9) for x, y in paint.jigsaw_outline(13, (1, 1, -1, -1))]
    mm = layer.mask()
    ImageDraw.Draw(mm).polygon(layer.pts(pts), fill=255)
    layer.paste_gradient(mm, (255, 214, 150), (206, 120, 50))
    layer.polygon(pts, outline=(70, 36, 14, 255), width=0.8)
    # The clock's recess.
    rgb = paint.flatten(layer.final(), paint.MENU_MATTE)
    k = paint.SCALE
    x0, y0, x1, y1 = HOLD_WINDOW
    rgb[y0 * k:y1 * k, x0 * k:x1 * k] = 0
    return rgb


def tool_button(w, h, look, icon):
    st = widgets.BUTTON_LOOKS[look]
    layer = paint.Layer(w, h)
    layer.rounded(0, 0, w, h, 5, fill=(24, 12, 6, 255))
    m = layer.mask()
    ImageDraw.Draw(m).rounded_rectangle(layer.box(1, 1, w - 1, h - 1), radius=4 * layer.ss, fill=255)
    layer.paste_gradient(m, st["top"], st["bottom"])
    layer.rounded(1, 1, w - 1, h - 1, 4, outline=st["rim"] + (255,), width=1)
    s = st["shift"]
    icon(layer, w / 2 + s, h / 2 + s, st["text"] + (255,))
    return paint.flatten(layer.final(), paint.TOOLBAR_MATTE)


def icon_hint(layer, cx, cy, col):
    layer.text(cx, cy + 0.5, "?", 14, col, anchor="mm")


def icon_pointer(layer, cx, cy, col):
    pts = [(0, 0), (0, 11), (3, 8.5), (5, 12.5), (6.8, 11.7), (4.8, 7.8), (8.5, 7.8)]
    layer.polygon([(x + cx - 3.5, y + cy - 6.5) for x, y in pts], fill=col)


def curved_arrow(layer, cx, cy, r, clockwise, col, width=1.8):
    # An arc of about 260 degrees with an arrowhead at its end.
    start, end = (200, 460) if clockwise else (340, 80)
    steps = 24
    pts = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    layer.line(pts, fill=col, width=width)
    a = math.radians(end)
    tx, ty = pts[-1]
    direction = 1 if clockwise else -1
    # Tangent of the circle in the direction of travel.
    dx, dy = -math.sin(a) * direction, math.cos(a) * direction
    nx, ny = -dy, dx
    head = 3.2 * width / 1.8 + 1
    layer.polygon([(tx + dx * head, ty + dy * head), (tx + nx * head * 0.8, ty + ny * head * 0.8),
                   (tx - nx * head * 0.8, ty - ny * head * 0.8)], fill=col)


def icon_rotate(clockwise):
    def draw(layer, cx, cy, col):
        curved_arrow(layer, cx, cy, 5.2, clockwise, col)
    return draw


def icon_picture(layer, cx, cy, col):
    x0, y0, x1, y1 = cx - 8, cy - 5.5, cx + 8, cy + 5.5
    layer.draw.rectangle(layer.box(x0, y0, x1, y1), outline=col, width=int(1.2 * layer.ss))
    layer.polygon([(x0 + 1.5, y1 - 1.5), (cx - 2, cy - 1.5), (cx + 1.5, cy + 1.5), (cx + 3.5, cy),
                   (x1 - 1.5, y1 - 1.5)], fill=col)
    layer.ellipse(cx + 4, cy - 2.5, 1.4, 1.4, fill=col)


def icon_menu(layer, cx, cy, col):
    for dy in (-4, 0, 4):
        layer.line([(cx - 7, cy + dy), (cx + 7, cy + dy)], fill=col, width=1.8)


def clock_back():
    w, h = 60, 18
    layer = paint.Layer(w, h)
    layer.rounded(0, 0, w, h, 4, fill=(120, 72, 36, 255))
    layer.rounded(1, 1, w - 1, h - 1, 3, fill=CLOCK_FILL + (255,))
    return paint.flatten(layer.final(), paint.TOOLBAR_MATTE)


def clock_digits():
    cw, ch = 9, 12
    layer = paint.Layer(cw * 11, ch)
    for k, c in enumerate("0123456789:"):
        layer.text(k * cw + cw / 2, ch / 2 + 0.3, c, 12.5, (255, 196, 120, 255), anchor="mm")
    return paint.flatten(layer.final(), CLOCK_FILL)


def hold_note():
    """'press P to hold': only its lower rows show below the clock."""
    w, h = 90, 12
    k = paint.SCALE
    img = Image.new("RGB", (w * k, h * k), (0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 4 * k, w * k - 1, h * k - 1], fill=(44, 25, 14))
    d.text((w * k / 2, (h - 1) * k), "press P to hold", font=paint.font(9 * k), fill=paint.PEACH, anchor="ms")
    return np.asarray(img).copy()


def pointer_arrow():
    w, h = 20, 26
    layer = paint.Layer(w, h)
    pts = [(1, 1), (1, 20.5), (5.8, 16.2), (9.4, 24.2), (12.6, 22.8), (9.1, 15), (15.5, 15)]
    layer.polygon(pts, fill=POINTER_RIM + (255,), outline=POINTER_RIM + (255,), width=2.2)
    inner = [(2.6, 4.6), (2.6, 17), (6.3, 13.6), (10.1, 21.6), (10.9, 21.2), (7.2, 13.3), (11.8, 13.3)]
    m = layer.mask()
    ImageDraw.Draw(m).polygon(layer.pts(inner), fill=255)
    layer.paste_gradient(m, (255, 244, 226), (240, 160, 88))
    return paint.flatten_hard(layer.final())


def crosshair(layer, x, y):
    layer.ellipse(x, y, 3.6, 3.6, outline=POINTER_RIM + (255,), width=2.6)
    layer.ellipse(x, y, 3.6, 3.6, outline=(255, 226, 180, 255), width=1.2)
    for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        a = (x + dx * 5, y + dy * 5)
        b = (x + dx * 7.5, y + dy * 7.5)
        layer.line([a, b], fill=POINTER_RIM + (255,), width=2.6)
        layer.line([a, b], fill=(255, 226, 180, 255), width=1.1)


def badge(layer, cx, cy):
    layer.ellipse(cx, cy, 7.5, 7.5, fill=POINTER_RIM + (255,))
    layer.ellipse(cx, cy, 6.4, 6.4, fill=(236, 150, 72, 255))


def tool_pointer(kind):
    layer = paint.Layer(32, 32)
    if kind == "hint":
        crosshair(layer, 11, 18)
        badge(layer, 23, 8)
        layer.text(23, 8.5, "?", 11, (50, 24, 8, 255), anchor="mm")
    elif kind == "left":
        crosshair(layer, 11, 18)
        badge(layer, 23, 8)
        curved_arrow(layer, 23, 8, 3.6, False, (50, 24, 8, 255), width=1.4)
    else:
        crosshair(layer, 23, 18)
        badge(layer, 9, 8)
        curved_arrow(layer, 9, 8, 3.6, True, (50, 24, 8, 255), width=1.4)
    return paint.flatten_hard(layer.final())


def probe_dot():
    k = paint.SCALE
    return np.tile(np.array(paint.PEACH, np.uint8), (3 * k, 3 * k, 1))


def well_done():
    w, h = 190, 60
    layer = paint.Layer(w, h)
    widgets.panel(layer, 1, 1, w - 1, h - 1, r=14, top=(150, 88, 40), bottom=(70, 38, 18),
                  rim=paint.LIGHT_AMBER, rim_w=2)
    widgets.fancy_text(layer, w / 2, h / 2, "Well done!", 30, stroke=1.4)
    return paint.flatten(layer.final(), (24, 12, 6))


def sparkle_frame(layer, ox, oy, size, f):
    # Frames 0-18 are one full twinkle (what a sparkle's life shows); 19-29 a fainter echo.
    if f <= 18:
        k = math.sin(math.pi * f / 18)
    else:
        k = 0.45 * math.sin(math.pi * (f - 18) / 12)
    if k <= 0.02:
        return
    c = size / 2
    rot = f * 0.09
    for scale, col, thick in ((1.0, (255, 190, 96), 0.22), (0.62, (255, 236, 190), 0.16),
                              (0.35, (255, 255, 246), 0.12)):
        r = c * 0.95 * k * scale
        t = r * thick + 0.6
        pts = []
        for i in range(8):
            a = rot + i * math.pi / 4
            rr = r if i % 2 == 0 else t
            pts.append((ox + c + rr * math.cos(a), oy + c + rr * math.sin(a)))
        layer.polygon(pts, fill=col + (255,))
    # Diagonal minor rays.
    r2 = c * 0.45 * k
    for i in range(4):
        a = rot + math.pi / 4 + i * math.pi / 2
        layer.line([(ox + c, oy + c), (ox + c + r2 * math.cos(a), oy + c + r2 * math.sin(a))],
                   fill=(255, 214, 150, 255), width=1.1)


def sparkle_sheet():
    size, frames = 32, 30
    layer = paint.Layer(size * frames, size)
    for f in range(frames):
        sparkle_frame(layer, f * size, 0, size, f)
    return paint.flatten_hard(layer.final(), threshold=0.45)


def make(archive):
    k = paint.SCALE
    archive.add("t1", wood_tile(k=k), transparent=False)
    archive.add("t2", felt_tile(k=k), transparent=False)
    archive.add("t3", cork_tile(k=k), transparent=False)
    archive.add("t4", velvet_tile(k=k), transparent=False)
    archive.add("toolbar", toolbar())
    tools = [("thint", 20, icon_hint), ("tmouse", 25, icon_pointer), ("trotateleft", 32, icon_rotate(False)),
             ("trotateright", 32, icon_rotate(True)), ("timage", 29, icon_picture), ("tmenu", 32, icon_menu)]
    for name, w, icon in tools:
        for look in ("", "sel", "jos"):
            archive.add(name + look, tool_button(w, 19, look, icon))
    archive.add("ttime", clock_back())
    archive.add("ttimec", clock_digits(), pattern=(9, 12))
    archive.add("pause", hold_note())
    archive.add("mouse", pointer_arrow())
    archive.add("mousehint", tool_pointer("hint"))
    archive.add("mouseleft", tool_pointer("left"))
    archive.add("mouseright", tool_pointer("right"))
    archive.add("mousep", probe_dot())
    archive.add("welldone", well_done())
    archive.add("finished01", sparkle_sheet(), pattern=(32, 32))
