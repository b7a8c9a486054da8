"""Patterned pictures: mosaics, fractals, textiles, marbled paper, a reef."""
import math

import numpy as np

from canvas import (TAU, Painter, blur, cmap, col, fbm, glow, grain, mix, polar, rng, vgrad, vignette)

W, H = 640, 480


def stained_glass():
    r = rng(201)
    n = 140
    pts = np.stack([r.uniform(0, W, n), r.uniform(0, H, n)], axis=1)
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    d1 = np.full((H, W), 1e9, np.float32)
    d2 = np.full((H, W), 1e9, np.float32)
    idx = np.zeros((H, W), np.int32)
    for i, (px, py) in enumerate(pts):
        d = np.hypot(xx - px, yy - py)
        closer = d < d1
        d2 = np.where(closer, d1, np.minimum(d2, d))
        idx = np.where(closer, i, idx)
        d1 = np.where(closer, d, d1)
    palette = np.array([(200, 40, 40), (240, 150, 30), (250, 210, 80), (40, 90, 170), (30, 140, 120),
                        (120, 50, 140), (230, 100, 60), (90, 160, 210)], np.float32) / 255
    # A warm sun in the middle: cells near it take the warm colours.
    centre = np.hypot(pts[:, 0] - W / 2, pts[:, 1] - H / 2)
    choice = np.where(centre < 130, r.integers(0, 3, n), r.integers(3, 8, n))
    choice = np.where((centre >= 130) & (r.random(n) < 0.3), r.integers(0, 8, n), choice)
    colours = palette[choice] * r.uniform(0.8, 1.1, (n, 1))
    img = colours[idx]
    texture = fbm(H, W, 202, 5, 30)
    img = img * (0.8 + 0.35 * texture[..., None])
    img = img * (0.75 + 0.4 * glow(H, W, W / 2, H / 2, 450, 1.0))[..., None]
    lead = np.clip(1.6 - (d2 - d1) / 1.2, 0, 1)
    img = mix(img, col((30, 25, 25)), lead)
    return vignette(grain(img, 203))


def mandala():
    rad, ang = polar(H, W)
    img = vgrad(H, W, [(0, (60, 20, 30)), (1, (30, 10, 20))])
    p = Painter(img)
    cx, cy = W / 2, H / 2
    rings = [(220, 24, (140, 50, 40)), (190, 20, (220, 120, 50)), (160, 16, (240, 180, 80)),
             (130, 12, (200, 70, 60)), (100, 10, (250, 210, 140)), (70, 8, (160, 60, 90)), (45, 6, (250, 190, 70))]
    for k, (R, petals, c) in enumerate(rings):
        for i in range(petals):
            a = TAU * i / petals + (k % 2) * math.pi / petals
            w = math.pi / petals * 0.95
            inner = R * 0.55
            pts = [(cx + inner * math.cos(a - w), cy + inner * math.sin(a - w))]
            for j in range(9):
                t = j / 8
                aa = a - w + 2 * w * t
                rr = R * (0.8 + 0.2 * math.sin(math.pi * t))
                pts.append((cx + rr * math.cos(aa), cy + rr * math.sin(aa)))
            pts.append((cx + inner * math.cos(a + w), cy + inner * math.sin(a + w)))
            p.polygon(pts, (30, 12, 12))
            shrink = [(cx + (x - cx) * 0.93, cy + (y - cy) * 0.93) for x, y in pts]
            p.polygon(shrink, c)
            dot_r = R * 0.72
            p.ellipse(cx + dot_r * math.cos(a), cy + dot_r * math.sin(a), R * 0.035 + 1, R * 0.035 + 1,
                      (255, 240, 200))
    p.ellipse(cx, cy, 24, 24, (250, 220, 120))
    p.ellipse(cx, cy, 12, 12, (180, 60, 40))
    # Corner ornaments.
    for ox, oy in ((0, 0), (W, 0), (0, H), (W, H)):
        for k in range(5):
            p.ellipse(ox, oy, 120 - k * 22, 120 - k * 22, rings[k][2])
    img = p.result()
    img = img * (0.85 + 0.2 * fbm(H, W, 211, 5, 40)[..., None])
    return vignette(grain(img, 212))


def fractal():
    # A spiral valley of the Mandelbrot set, coloured by smooth escape time.
    cx, cy, span = -0.7453, 0.1127, 0.0065
    ys = np.linspace(cy - span * 0.375, cy + span * 0.375, H)
    xs = np.linspace(cx - span / 2, cx + span / 2, W)
    c = xs[None, :] + 1j * ys[:, None]
    z = np.zeros_like(c)
    n = np.zeros(c.shape, np.float32)
    alive = np.ones(c.shape, bool)
    for i in range(300):
        z[alive] = z[alive] * z[alive] + c[alive]
        esc = alive & (np.abs(z) > 4)
        n[esc] = i + 1 - np.log2(np.log(np.abs(z[esc])))
        alive &= ~esc
    t = np.where(alive, 0, (np.sqrt(n) * 0.35) % 1.0)
    img = cmap(t, [(0, (20, 8, 30)), (0.2, (120, 30, 60)), (0.4, (230, 110, 50)), (0.55, (255, 220, 150)),
                   (0.7, (90, 160, 190)), (0.85, (30, 50, 110)), (1, (20, 8, 30))])
    img[alive] = col((12, 6, 16))
    return img


def quilt():
    r = rng(221)
    img = np.ones((H, W, 3), np.float32) * col((240, 225, 200))
    p = Painter(img)
    fabrics = [(200, 70, 50), (240, 170, 80), (110, 150, 180), (90, 130, 90), (230, 200, 150), (170, 80, 100),
               (250, 230, 210), (120, 80, 60)]
    cell = 80
    for gy in range(H // cell):
        for gx in range(W // cell):
            x0, y0 = gx * cell, gy * cell
            a, b = r.choice(len(fabrics), 2, replace=False)
            ca, cb = np.array(fabrics[a]), np.array(fabrics[b])
            kind = r.integers(4)
            p.rect(x0, y0, x0 + cell, y0 + cell, ca)
            if kind == 0:      # half-square triangles
                p.polygon([(x0, y0), (x0 + cell, y0), (x0, y0 + cell)], cb)
            elif kind == 1:    # stripes
                for k in range(0, cell, 16):
                    p.rect(x0 + k, y0, x0 + k + 8, y0 + cell, cb)
            elif kind == 2:    # a star
                c0 = (x0 + cell / 2, y0 + cell / 2)
                pts = []
                for k in range(16):
                    rr = cell * (0.42 if k % 2 == 0 else 0.18)
                    aa = k * math.pi / 8
                    pts.append((c0[0] + rr * math.cos(aa), c0[1] + rr * math.sin(aa)))
                p.polygon(pts, cb)
            else:              # polka dots
                for dy in range(10, cell, 20):
                    for dx in range(10, cell, 20):
                        p.ellipse(x0 + dx, y0 + dy, 5, 5, cb)
            # Stitching along the seams.
            for k in range(2, cell, 7):
                p.line([(x0 + k, y0 + 3), (x0 + k + 3, y0 + 3)], 1, (250, 240, 220))
                p.line([(x0 + 3, y0 + k), (x0 + 3, y0 + k + 3)], 1, (250, 240, 220))
    img = p.result()
    weave = 0.5 + 0.5 * np.sin(np.arange(W)[None, :] * 2.2) * np.sin(np.arange(H)[:, None] * 2.2)
    img = img * (0.92 + 0.08 * weave[..., None]) * (0.9 + 0.15 * fbm(H, W, 222, 5, 20)[..., None])
    return vignette(grain(img, 223), 0.3)


def reef():
    img = vgrad(H, W, [(0, (60, 170, 200)), (0.5, (20, 100, 150)), (1, (10, 50, 90))])
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    rays = (0.5 + 0.5 * np.sin((xx - 320) / (yy + 80) * 9 + fbm(H, W, 231, 3, 6) * 3)) * np.clip(1 - yy / 380, 0, 1)
    img = img + col((200, 255, 240)) * (rays * 0.15)[..., None]
    sand = cmap(fbm(H, W, 232, 6, 40), [(0, (160, 140, 100)), (1, (230, 210, 160))])
    floor = 400 - 20 * np.sin(np.linspace(0, 5, W)) - 10 * fbm(1, W, 233, 5, 4)[0]
    img = mix(img, sand, np.clip(yy - floor[None, :], 0, 1))
    r = rng(234)
    p = Painter(img)
    corals = [(250, 110, 90), (250, 180, 70), (200, 80, 160), (240, 140, 180), (120, 200, 170)]

    def branch(x, y, a, length, width, c, depth):
        if depth == 0 or length < 3:
            return
        ex, ey = x + length * math.cos(a), y + length * math.sin(a)
        p.line([(x, y), (ex, ey)], width, c)
        p.ellipse(ex, ey, width * 0.6, width * 0.6, c)
        for da in (-0.45, 0.4):
            branch(ex, ey, a + da + r.uniform(-0.2, 0.2), length * 0.72, width * 0.75, c, depth - 1)

    for k in range(9):
        x = r.uniform(20, W - 20)
        c = np.array(corals[k % len(corals)]) * r.uniform(0.8, 1.05)
        branch(x, floor[int(x)] + 6, -math.pi / 2 + r.uniform(-0.3, 0.3), r.uniform(30, 55), 7, c, 6)
    for k in range(7):   # brain corals
        x = r.uniform(0, W)
        s = r.uniform(18, 36)
        p.ellipse(x, floor[int(x) % W] + 8, s * 1.3, s, (190, 160, 90))
        p.ellipse(x - s * 0.2, floor[int(x) % W] + 2, s * 0.9, s * 0.6, (220, 190, 110))
    for k in range(14):  # fish
        fx, fy, s = r.uniform(30, W - 30), r.uniform(60, 330), r.uniform(6, 14)
        c = np.array([(255, 150, 40), (250, 220, 60), (80, 140, 250), (250, 90, 90)][k % 4])
        d = 1 if r.random() < 0.5 else -1
        p.polygon([(fx - d * s, fy), (fx - d * s * 1.8, fy - s * 0.6), (fx - d * s * 1.8, fy + s * 0.6)], c * 0.8)
        p.ellipse(fx, fy, s, s * 0.55, c)
        p.ellipse(fx + d * s * 0.5, fy - s * 0.12, s * 0.12, s * 0.12, (20, 20, 30))
        if k % 4 == 0:
            p.line([(fx - s * 0.1, fy - s * 0.5), (fx - s * 0.1, fy + s * 0.5)], s * 0.2, (250, 250, 250))
    for k in range(40):  # bubbles
        bx, by, s = r.uniform(0, W), r.uniform(0, 380), r.uniform(1, 3.5)
        p.ellipse(bx, by, s, s, (190, 235, 250))
    return vignette(grain(p.result(), 235))


def marbled():
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    q1 = fbm(H, W, 241, 5, 3)
    q2 = fbm(H, W, 242, 5, 3)
    warp = fbm(H, W, 243, 6, 4)
    t = np.sin((xx / W * 6 + q1 * 4 + warp * 3) * 1.3 + np.cos((yy / H * 5 + q2 * 5)) * 1.5)
    t = 0.5 + 0.5 * t
    img = cmap(t, [(0, (40, 30, 60)), (0.2, (160, 60, 50)), (0.35, (240, 170, 90)), (0.5, (250, 235, 210)),
                   (0.65, (90, 140, 160)), (0.8, (200, 110, 60)), (1, (40, 30, 60))])
    veins = np.abs(np.sin((xx / W * 20 + warp * 12)))
    img = mix(img, col((255, 250, 235)), np.clip((0.04 - veins) * 25, 0, 1) * 0.8)
    return vignette(grain(img, 244), 0.2)


def kaleidoscope():
    rad, ang = polar(H, W)
    seg = TAU / 12
    a = np.abs(((ang % seg) - seg / 2))
    x = rad * np.cos(a) / 120.0
    y = rad * np.sin(a) / 120.0
    t = np.sin(x * 5 + np.sin(y * 7) * 1.5) * np.cos(y * 6 - x * 2) + 0.4 * np.sin(rad / 18)
    t = 0.5 + 0.5 * np.tanh(t * 1.5)
    img = cmap(t, [(0, (30, 20, 50)), (0.25, (40, 120, 140)), (0.45, (250, 230, 180)), (0.6, (240, 150, 60)),
                   (0.8, (180, 50, 60)), (1, (60, 20, 40))])
    img = img * (0.8 + 0.3 * glow(H, W, W / 2, H / 2, 420, 0.8))[..., None]
    return vignette(grain(img, 251), 0.3)
