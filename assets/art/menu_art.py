"""Artwork of the intro and the menu screens."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import paint
import widgets
from widgets import fancy_text

MAIN_BUTTONS = [("bnewgame", "New Game"), ("bloadgame", "Load Game"), ("boptions", "Options"),
                ("bcredits", "Credits"), ("bhighscores", "High Scores"), ("bgetpuzzles", "Get Puzzles"),
                ("bexit", "Exit"), ("bsavegame", "Save Game"), ("bresume", "Resume")]

TITLES = [("credits", "Credits", 130), ("options", "Options", 136), ("loadgame", "Load Game", 194),
          ("savegame", "Save Game", 194), ("highscores", "High Scores", 194)]

CREDITS = [
    ("title", "Velmar"),
    ("text", "a jigsaw puzzle game for quiet evenings"),
    ("gap", ""),
    ("head", "Design and programming"),
    ("text", "The Velmar team"),
    ("head", "Pictures, artwork, sounds and music"),
    ("text", "Drawn, synthesized and composed by the game's own generators"),
    ("head", "Lettering"),
    ("text", "Liberation Sans and Liberation Serif (SIL Open Font License)"),
    ("gap", ""),
    ("text", "Thank you for playing. Add your own JPEG pictures to the Images folder!"),
]


def periodic_noise(n, smooth, seed, stretch=1.0, k=1):
    """Seamless noise on an n x n torus: white noise low-passed in the frequency domain.

    stretch > 1 draws the features out along x (grain, fibres). k > 1 samples the same field
    k times as densely (n * k square): the spectrum is padded with zeros, so the field is
    interpolated between the 1x samples, which it passes through."""
    rng = np.random.default_rng(seed)
    white = rng.standard_normal((n, n))
    f = np.fft.fftfreq(n)
    r2 = (f[:, None] ** 2) + (f[None, :] * stretch) ** 2
    spec = np.fft.fft2(white) * np.exp(-r2 * (smooth ** 2))
    out = np.real(np.fft.ifft2(spec))
    if k == 1:
        return (out - out.mean()) / (out.std() + 1e-9)
    m = n * k
    idx = np.where(np.arange(n) < n // 2, np.arange(n), np.arange(n) + m - n)
    fine = np.zeros((m, m), complex)
    fine[np.ix_(idx, idx)] = spec * (k * k)
    # Sampled at the 1x pixel centres (fine_coords): a shift of (k - 1) / 2 fine pixels.
    shift = np.exp(2j * np.pi * np.fft.fftfreq(m) * (k - 1) / 2)
    fine = fine * np.conj(shift)[:, None] * np.conj(shift)[None, :]
    big = np.real(np.fft.ifft2(fine))
    return (big - out.mean()) / (out.std() + 1e-9)


def backdrop_tile(k=1):
    """Dark leather with a faint embossed jigsaw grid; tiles seamlessly."""
    n, cells = 256, 4
    cell = n // cells
    leather = 0.6 * periodic_noise(n, 40, 11, k=k) + 0.4 * periodic_noise(n, 6, 12, k=k)
    base = np.array(paint.MENU_MATTE, float)
    rgb = base[None, None, :] * (1.0 + 0.13 * leather[..., None])
    rng = np.random.default_rng(7)
    right = rng.choice([-1, 1], size=(cells, cells))
    down = rng.choice([-1, 1], size=(cells, cells))
    sub = paint.supersampling(4, k)
    ss = sub * k
    lines = Image.new("L", (n * ss * 3, n * ss * 3), 0)
    d = ImageDraw.Draw(lines)
    for i in range(cells):
        for j in range(cells):
            sides = (-down[(i - 1) % cells, j], right[i, j], down[i, j], -right[i, (j - 1) % cells])
            pts = paint.jigsaw_outline(cell * ss, sides)
            for oy in (0, 1, 2):
                for ox in (0, 1, 2):
                    x0 = (j * cell + ox * n) * ss
                    y0 = (i * cell + oy * n) * ss
                    p = [(x + x0, y + y0) for x, y in pts]
                    d.line(p + [p[0]], fill=255, width=ss)
    big = np.asarray(lines, float) / 255.0
    big = big[n * ss:2 * n * ss, n * ss:2 * n * ss].reshape(n * k, sub, n * k, sub).mean(axis=(1, 3))
    groove = big
    lit = np.roll(np.roll(big, k, 0), k, 1)
    rgb = rgb * (1 - 0.28 * groove[..., None]) + np.array((120, 74, 40))[None, None, :] * 0.16 * \
        np.clip(lit - groove, 0, 1)[..., None]
    return paint.opaque(np.clip(rgb, 0, 255).round())


def emblem(layer, cx, cy, size):
    """Four interlocking pieces forming a square: the game's emblem."""
    body = size / 2
    faces = [((255, 214, 160), (226, 146, 70)), ((255, 226, 204), (230, 168, 128)),
             ((214, 140, 80), (150, 82, 38)), ((248, 186, 112), (196, 112, 46))]
    sides = [(0, 1, -1, 0), (0, 0, 1, -1), (1, 1, 0, 0), (-1, 0, 0, -1)]
    origins = [(0, 0), (1, 0), (0, 1), (1, 1)]
    gap = size * 0.02
    for (ox, oy), sd, (top, bottom) in zip(origins, sides, faces):
        x0 = cx - body + ox * body + (ox - 0.5) * gap
        y0 = cy - body + oy * body + (oy - 0.5) * gap
        pts = [(x + x0, y + y0) for x, y in paint.jigsaw_outline(body, sd)]
        shadow = layer.like()
        shadow.polygon([(x + size * 0.03, y + size * 0.04) for x, y in pts], fill=(10, 5, 2, 150))
        shadow.blur(size * 0.02)
        layer.compose(shadow)
        m = layer.mask()
        ImageDraw.Draw(m).polygon(layer.pts(pts), fill=255)
        layer.paste_gradient(m, top, bottom)
        layer.polygon(pts, outline=(90, 48, 22, 255), width=max(1.0, size / 120))
        hl = layer.like()
        hl.line(pts[: len(pts) // 4], fill=(255, 250, 235, 120), width=max(1.0, size / 90))
        layer.compose(hl)


def splash(k=1):
    w, h = 800, 600
    if k == 1:
        yy, xx = np.mgrid[0:h, 0:w].astype(float)
    else:
        yy, xx = np.meshgrid(paint.fine_coords(h, k), paint.fine_coords(w, k), indexing="ij")
    r = np.hypot((xx - 400) / 520, (yy - 260) / 420)
    inner, outer = np.array((150, 84, 38), float), np.array((26, 14, 8), float)
    t = np.clip(r, 0, 1)[..., None] ** 1.3
    bg = inner * (1 - t) + outer * t
    # Fine light rays behind the emblem.
    ang = np.arctan2(yy - 230, xx - 400)
    rays = (0.5 + 0.5 * np.cos(ang * 18)) * np.exp(-r * 2.2)
    bg += rays[..., None] * np.array((60, 36, 14))
    # The grain is per pixel: a twin has grain of its own pixels' size.
    grain = np.random.default_rng(3).normal(0, 2.0, (h * k, w * k, 1))
    bg = np.clip(bg + grain, 0, 255)
    layer = paint.Layer(w, h, 2)
    emblem(layer, 400, 220, 200)
    fancy_text(layer, 400, 410, "VELMAR", 92, top=(255, 244, 226), bottom=(236, 150, 72), stroke=3)
    fancy_text(layer, 400, 478, "jigsaw puzzles", 30, top=paint.PEACH, bottom=paint.AMBER, italic=True,
               stroke=1.2)
    layer.text(400, 560, "made with care, piece by piece", 14, paint.PEACH + (190,), bold=False,
               anchor="mm")
    prem = layer.final()
    a = prem[..., 3:4]
    out = prem[..., :3] * 255 + (1 - a) * bg
    return paint.opaque(np.clip(out.round(), 0, 255))


def title_logo():
    w, h = 426, 190
    layer = paint.Layer(w, h)
    emblem(layer, 42, 84, 66)
    emblem(layer, 384, 84, 66)
    fancy_text(layer, 213, 82, "Velmar", 70, top=(255, 246, 230), bottom=(234, 146, 66), stroke=3)
    fancy_text(layer, 213, 150, "JIGSAW PUZZLES", 22, top=paint.PEACH, bottom=paint.AMBER, serif=False,
               stroke=1.2)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def small_logo():
    w, h = 150, 70
    layer = paint.Layer(w, h)
    emblem(layer, 28, 33, 36)
    fancy_text(layer, 96, 30, "Velmar", 30, top=(255, 246, 230), bottom=(234, 146, 66), stroke=1.5)
    fancy_text(layer, 96, 54, "jigsaw puzzles", 11, top=paint.PEACH, bottom=paint.AMBER, serif=False,
               stroke=0.8, shadow=False)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def screen_title(text, w, h=52):
    layer = paint.Layer(w, h)
    size = widgets.fit_size(text, w - 10, 38)
    fancy_text(layer, w / 2, h / 2, text, size, stroke=2)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def arrow_icon(direction):
    def draw(layer, w, h, st, cx, cy):
        tri_w, tri_h = 6, 9
        if direction > 0:
            x = w - 12 + st["shift"]
            pts = [(x, cy - tri_h / 2), (x + tri_w, cy), (x, cy + tri_h / 2)]
            cx -= 5
        else:
            x = 12 + st["shift"]
            pts = [(x, cy - tri_h / 2), (x - tri_w, cy), (x, cy + tri_h / 2)]
            cx += 5
        layer.polygon(pts, fill=st["text"] + (255,))
        return cx
    return draw


def grid_button(w, h, label, selected):
    layer = paint.Layer(w, h)
    if selected:
        widgets.panel(layer, 0.5, 0.5, w - 0.5, h - 0.5, r=5, top=(255, 206, 140), bottom=(220, 130, 56),
                      rim=(255, 240, 210), rim_w=1.4)
        text, shade = (60, 28, 10), (255, 236, 210, 140)
    else:
        widgets.panel(layer, 0.5, 0.5, w - 0.5, h - 0.5, r=5, top=(96, 56, 30), bottom=(56, 31, 16),
                      rim=(190, 120, 60), rim_w=1.1)
        text, shade = paint.PEACH, (15, 8, 4, 200)
    layer.text(w / 2 + 0.7, h / 2 + 1.2, label, 13, shade, anchor="mm")
    layer.text(w / 2, h / 2 + 0.5, label, 13, text + (255,), anchor="mm")
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def rotation_switch(on):
    w, h = 179, 19
    layer = paint.Layer(w, h)
    widgets.panel(layer, 1, 1, 18, 18, r=3, top=(40, 22, 12), bottom=(76, 44, 24), rim=paint.AMBER, rim_w=1.2)
    if on:
        layer.line([(4.5, 9.5), (8, 13.5), (15, 4.5)], fill=(30, 14, 6, 255), width=3.4)
        layer.line([(4.5, 9.5), (8, 13.5), (15, 4.5)], fill=(255, 214, 140, 255), width=2.2)
    label = "Rotate pieces: On" if on else "Rotate pieces: Off"
    layer.text(25.8, 10.8, label, 13.5, (15, 8, 4, 200), anchor="lm")
    layer.text(25, 10, label, 13.5, (paint.PEACH if on else (214, 170, 140)) + (255,), anchor="lm")
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def credits_picture():
    w, h = 700, 290
    layer = paint.Layer(w, h)
    y = 22
    for kind, text in CREDITS:
        if kind == "title":
            fancy_text(layer, w / 2, y, text, 34, stroke=1.6)
            y += 36
        elif kind == "head":
            y += 8
            layer.text(w / 2, y, text, 15, paint.AMBER + (255,), anchor="mm")
            y += 20
        elif kind == "text":
            layer.text(w / 2 + 1, y + 1, text, 14, (15, 8, 4, 200), anchor="mm")
            layer.text(w / 2, y, text, 14, paint.PEACH + (255,), anchor="mm")
            y += 22
        else:
            y += 6
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def volume_track():
    w, h = 210, 10
    layer = paint.Layer(w, h)
    layer.rounded(0, 0, w, h, 5, fill=(24, 12, 6, 255))
    m = layer.mask()
    ImageDraw.Draw(m).rounded_rectangle(layer.box(1, 1, w - 1, h - 1), radius=4 * layer.ss, fill=255)
    layer.paste_gradient(m, (20, 10, 5), (96, 56, 30))
    layer.rounded(1, 1, w - 1, h - 1, 4, outline=(190, 120, 60, 255), width=1)
    for i in range(1, 10):
        x = 5 + i * 20
        layer.line([(x, 3), (x, h - 3)], fill=(150, 92, 46, 200), width=0.8)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def volume_knob():
    w, h = 10, 30
    layer = paint.Layer(w, h)
    widgets.panel(layer, 0, 0, w, h, r=3, top=(255, 220, 160), bottom=(206, 120, 50), rim=(255, 240, 214),
                  rim_w=1)
    for y in (12, 15, 18):
        layer.line([(3, y), (7, y)], fill=(110, 58, 22, 255), width=1)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def slot_frame():
    w, h = 523, 33
    layer = paint.Layer(w, h)
    widgets.panel(layer, 0.5, 0.5, w - 0.5, h - 0.5, r=7, top=(66, 38, 21), bottom=(40, 22, 12),
                  rim=(200, 128, 62), rim_w=1.3)
    hl = paint.Layer(w, h)
    hl.line([(10, 2.5), (w - 10, 2.5)], fill=(255, 220, 170, 50), width=1)
    layer.compose(hl)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def selection_arrow(pointing_right):
    w, h = 20, 38
    layer = paint.Layer(w, h)
    pts = [(2, 3), (18, 19), (2, 35), (6, 19)] if pointing_right else [(18, 3), (2, 19), (18, 35), (14, 19)]
    m = layer.mask()
    ImageDraw.Draw(m).polygon(layer.pts(pts), fill=255)
    layer.paste_gradient(m, (255, 230, 180), (214, 120, 44))
    layer.polygon(pts, outline=(70, 34, 12, 255), width=1.2)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def saved_notice():
    w, h = 272, 60
    layer = paint.Layer(w, h)
    widgets.panel(layer, 1, 1, w - 1, h - 1, r=12, top=(120, 70, 34), bottom=(60, 33, 17),
                  rim=paint.LIGHT_AMBER, rim_w=2)
    layer.ellipse(38, 30, 15, 15, fill=(255, 206, 140, 255), outline=(90, 46, 16, 255), width=1.2)
    layer.line([(30, 30), (36, 37), (47, 23)], fill=(80, 38, 12, 255), width=3)
    fancy_text(layer, 150, 30, "Game saved", 26, stroke=1.2, shadow=False)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def caret(k=1):
    return np.tile(np.array(paint.PEACH, np.uint8), (20 * k, 2 * k, 1))


def score_header():
    w, h = 708, 50
    layer = paint.Layer(w, h)
    widgets.panel(layer, 1, 4, w - 1, h - 4, r=10, top=(112, 64, 30), bottom=(58, 32, 17),
                  rim=paint.AMBER, rim_w=1.5)
    y = h / 2
    for x, text, anchor in ((19, "Name", "lm"), (234, "Picture", "lm"), (472, "Pieces", "lm"),
                            (554, "Time", "lm"), (684, "Score", "rm")):
        layer.text(x + 1, y + 1, text, 17, (15, 8, 4, 210), anchor=anchor)
        layer.text(x, y, text, 17, paint.LIGHT_AMBER + (255,), anchor=anchor)
    return paint.flatten(layer.final(), paint.MENU_MATTE)


def make(archive):
    k = paint.SCALE
    archive.add("vodivezaved", splash(k), transparent=False)
    archive.add("background", backdrop_tile(k), transparent=False)
    archive.add("velmar4000", title_logo())
    archive.add("velmarmic", small_logo())
    for name, label in MAIN_BUTTONS:
        for look in ("", "sel", "jos"):
            archive.add(name + look, widgets.button(200, 34, label, look, size=18))
    for name, label in (("bback", "Back"), ("bok", "OK"), ("bplay", "Play")):
        for look in ("", "sel", "jos"):
            archive.add(name + look, widgets.button(89, 24, label, look, size=14))
    for name, label, direction in (("bnext", "Next", 1), ("bprev", "Prev", -1)):
        for look in ("", "sel", "jos"):
            archive.add(name + look, widgets.button(81, 21, label, look, size=12.5, icon=arrow_icon(direction)))
    for n in range(3, 9):
        w = 38 if n in (3, 6) else 37
        archive.add(f"b{n}x{n}", grid_button(w, 28, f"{n}x{n}", False))
        archive.add(f"b{n}x{n}sel", grid_button(w, 28, f"{n}x{n}", True))
    archive.add("benable", rotation_switch(False))
    archive.add("benables", rotation_switch(True))
    for name, text, w in TITLES:
        archive.add(name, screen_title(text, w))
    archive.add("creditsscreen", credits_picture())
    archive.add("volume", volume_track())
    archive.add("volumebar", volume_knob())
    archive.add("loc", slot_frame())
    archive.add("sageata01", selection_arrow(True))
    archive.add("sageata02", selection_arrow(False))
    archive.add("gamesaved", saved_notice())
    archive.add("caret", caret(k))
    archive.add("bestscoretabel", score_header())
