"""Landscape pictures: skies, hills, water, fields."""
import math

import numpy as np

from canvas import (Painter, Shapes, blur, cmap, col, fbm, fbm1d, glow, grain, mix, ridge_mask, rng, vgrad,
                    vignette)

W, H = 640, 480


def clouds(h, w, seed, cover=0.5, sharp=3.0, stretch_rows=None):
    n = fbm(h, w, seed, octaves=6, base=5)
    return np.clip((n - cover) * sharp, 0, 1)


def sky_with_sun(h, w, stops, sun, sun_col, seed, cloud_col, cover=0.55):
    img = vgrad(h, w, stops)
    cx, cy, r = sun
    img = mix(img, col(sun_col), glow(h, w, cx, cy, r * 7, 2.2) * 0.55)
    img = mix(img, col((255, 250, 230)), glow(h, w, cx, cy, r, 0.4) * (glow(h, w, cx, cy, r * 1.05, 0.01) > 0))
    c = clouds(h, w, seed, cover)
    lit = mix(col(cloud_col), col((255, 236, 210)), glow(h, w, cx, cy, w * 0.6, 1.5))
    img = mix(img, lit, c * 0.85)
    return img


def mountains(img, seed, layers, horizon):
    h, w = img.shape[:2]
    for k, (base_y, amp, colour, haze) in enumerate(layers):
        line = base_y - amp * fbm1d(w, seed + k, octaves=7, base=3 + k)
        line -= amp * 0.4 * np.abs(np.sin(np.linspace(0, 3 + k, w)))
        m = ridge_mask(h, w, line)
        shade = fbm(h, w, seed + 40 + k, octaves=5, base=12) * 0.25
        c = col(colour)[None, None, :] * (0.85 + shade[..., None])
        c = mix(c, col(haze), np.clip((np.arange(h)[:, None] - line[None, :]) / 120.0, 0, 1) * 0.0 + 0.0)
        img = mix(img, c, m)
    return img


def reflect(img, horizon, seed, darken=0.75, tint=(40, 60, 90)):
    h, w = img.shape[:2]
    out = img.copy()
    rows = h - horizon
    r = rng(seed)
    wobble = fbm(rows, w, seed, octaves=4, base=30) - 0.5
    for i in range(rows):
        src = horizon - 1 - int(i * 0.95)
        if src < 0:
            src = 0
        shift = (wobble[i] * (4 + i * 0.12)).astype(int)
        xs = np.clip(np.arange(w) + shift, 0, w - 1)
        out[horizon + i] = img[src, xs] * darken + col(tint) * (1 - darken) * 0.6
    # Glints on the ripples.
    glints = np.clip((fbm(rows, w, seed + 1, octaves=3, base=90) - 0.74) * 8, 0, 1) * 0.06
    out[horizon:] += glints[..., None]
    return out


def mountain_lake():
    img = sky_with_sun(H, W, [(0, (38, 52, 110)), (0.35, (170, 90, 110)), (0.55, (250, 160, 90)),
                              (0.62, (255, 210, 140)), (1, (255, 210, 140))],
                       (420, 150, 16), (255, 190, 110), 11, (150, 90, 110), 0.6)
    horizon = 300
    img = mountains(img, 12, [(240, 120, (120, 90, 120), (0, 0, 0)), (265, 90, (84, 62, 90), (0, 0, 0)),
                              (290, 60, (52, 40, 60), (0, 0, 0)), (302, 30, (30, 26, 36), (0, 0, 0))], horizon)
    img = reflect(img, horizon, 13)
    return vignette(grain(img, 14))


def rolling_hills():
    img = vgrad(H, W, [(0, (70, 130, 210)), (0.5, (150, 195, 235)), (1, (200, 225, 240))])
    c = clouds(H, W, 21, 0.52, 4)
    shade = fbm(H, W, 22, octaves=4, base=8)
    img = mix(img, col((255, 255, 255))[None, None, :] * (0.82 + 0.18 * shade[..., None]), c)
    greens = [((160, 190, 110), 230), ((120, 170, 80), 280), ((90, 145, 60), 330), ((70, 120, 45), 390),
              ((95, 140, 50), 450)]
    p = None
    for k, (g, y0) in enumerate(greens):
        x = np.linspace(0, 1, W)
        line = y0 - 40 * np.sin(x * (2.5 + k) + k * 1.7) - 30 * fbm1d(W, 23 + k, 5, 3)
        tex = fbm(H, W, 30 + k, octaves=6, base=40)
        c2 = col(g)[None, None, :] * (0.8 + 0.35 * tex[..., None])
        # Sunlit upper slopes.
        ys = np.arange(H)[:, None]
        c2 = c2 * (1.1 - 0.25 * np.clip((ys - line[None, :]) / 80.0, 0, 1))[..., None]
        img = mix(img, c2, ridge_mask(H, W, line))
        # A row of trees and hedges on this hill.
        p = Painter(img)
        r = rng(40 + k)
        size = 3 + k * 2.2
        for _ in range(14 + 4 * k):
            tx = r.uniform(0, W)
            ty = line[int(tx) % W] + r.uniform(2, 20 + k * 8)
            dark = np.array(g) * 0.45
            p.ellipse(tx + size * 0.3, ty + size * 0.3, size, size * 1.1, dark * 0.7)
            p.ellipse(tx, ty, size, size * 1.1, dark)
            p.ellipse(tx - size * 0.3, ty - size * 0.35, size * 0.55, size * 0.55, np.array(g) * 0.75)
        img = p.result()
    return vignette(grain(img, 24))


def seaside_dusk():
    img = sky_with_sun(H, W, [(0, (60, 40, 100)), (0.3, (160, 70, 110)), (0.52, (250, 140, 80)),
                              (0.56, (255, 200, 120)), (1, (255, 200, 120))],
                       (330, 262, 20), (255, 170, 80), 31, (120, 60, 90), 0.62)
    horizon = 268
    sea = vgrad(H - horizon, W, [(0, (120, 80, 110)), (1, (30, 30, 60))])
    waves = fbm(H - horizon, W, 32, octaves=5, base=8)
    yy = np.arange(H - horizon)[:, None].astype(np.float32)
    stripes = 0.5 + 0.5 * np.sin(yy * (0.35 + 0.0 * yy) * (1 + yy / 40) ** -0.6 * 6 + waves * 8)
    sea = sea * (0.85 + 0.2 * stripes[..., None])
    xs = np.arange(W)[None, :]
    path = np.exp(-((xs - 330) / (12 + yy * 0.9)) ** 2) * (stripes > 0.55)
    sea = mix(sea, col((255, 210, 140)), path * 0.85)
    img[horizon:] = sea
    # Rocky headland on the left.
    xs = np.arange(W, dtype=np.float32)
    line = 215 + (horizon + 30 - 215) * np.clip(xs / 190, 0, 1) ** 1.5 + 18 * fbm1d(W, 33, 7, 4)
    line = np.where(xs > 190, H + 10, line)
    rock = col((40, 26, 30))[None, None, :] * (0.8 + 0.4 * fbm(H, W, 34, 6, 20)[..., None])
    img = mix(img, rock, ridge_mask(H, W, line))
    # Gulls.
    p = Painter(img)
    r = rng(35)
    for _ in range(5):
        gx, gy, s = r.uniform(380, 600), r.uniform(80, 200), r.uniform(4, 8)
        p.line([(gx - s, gy - s * 0.4), (gx - s * 0.4, gy - s * 0.5), (gx, gy)], 1.3, (50, 30, 50))
        p.line([(gx, gy), (gx + s * 0.4, gy - s * 0.5), (gx + s, gy - s * 0.4)], 1.3, (50, 30, 50))
    return vignette(grain(p.result(), 36))


def poppy_field():
    img = vgrad(H, W, [(0, (110, 160, 220)), (0.4, (200, 220, 235)), (1, (220, 230, 235))])
    img = mix(img, col((255, 255, 255)), clouds(H, W, 41, 0.55, 3) * 0.9)
    line = 170 + 12 * fbm1d(W, 42, 6, 6)
    trees = col((60, 90, 60))[None, None, :] * (0.7 + 0.5 * fbm(H, W, 43, 6, 60)[..., None])
    img = mix(img, trees, ridge_mask(H, W, line - 25 * fbm1d(W, 44, 7, 20)))
    field_line = 195 + 4 * fbm1d(W, 45, 4, 4)
    yy = np.arange(H)[:, None].astype(np.float32)
    grass = cmap(fbm(H, W, 46, 6, 50), [(0, (70, 110, 40)), (0.5, (120, 150, 60)), (1, (170, 180, 90))])
    img = mix(img, grass, ridge_mask(H, W, field_line))
    p = Painter(img)
    r = rng(47)
    flowers = []
    for _ in range(900):
        y = 200 + (r.random() ** 1.8) * 300
        flowers.append((y, r.uniform(-20, W + 20)))
    for y, x in sorted(flowers):
        depth = (y - 195) / 285
        s = 1.2 + 15 * depth ** 1.6
        if depth > 0.25:
            p.line([(x, y), (x + r.uniform(-3, 3), y + s * 3)], max(1, s * 0.12), (60, 100, 40))
        red = np.array((220, 40, 30)) * r.uniform(0.8, 1.1)
        if r.random() < 0.12:
            red = np.array((240, 140, 40))
        p.ellipse(x, y, s, s * 0.8, red * 0.75)
        p.ellipse(x - s * 0.15, y - s * 0.15, s * 0.8, s * 0.62, red)
        if s > 5:
            p.ellipse(x, y, s * 0.22, s * 0.2, (30, 20, 20))
    return vignette(grain(p.result(), 48))


def night_aurora():
    img = vgrad(H, W, [(0, (8, 12, 30)), (0.6, (20, 40, 70)), (1, (30, 50, 80))])
    r = rng(51)
    sx, sy = r.integers(0, W, 600), r.integers(0, 330, 600)
    bright = r.random(600) ** 3
    for x, y, b in zip(sx, sy, bright):
        img[y, x] = np.maximum(img[y, x], 0.4 + 0.6 * b)
    x = np.linspace(0, 1, W)
    for k, (colour, base, amp) in enumerate([((80, 255, 160), 150, 60), ((160, 110, 255), 110, 40),
                                             ((60, 220, 200), 190, 50)]):
        curve = base + amp * np.sin(x * (3 + k) + k) + 40 * fbm1d(W, 52 + k, 5, 4)
        yy = np.arange(H)[:, None].astype(np.float32)
        d = (curve[None, :] - yy)
        curtain = np.exp(-np.clip(d, 0, None) / 70) * np.clip(1 + d / 8, 0, 1)
        rays = 0.5 + 0.5 * fbm(1, W, 55 + k, 5, 60)[0]
        img = img + col(colour) * (curtain * rays[None, :] * 0.55)[..., None]
    horizon = 340
    img[horizon:] = reflect(img, horizon, 56, 0.55, (10, 20, 40))[horizon:]
    p = Painter(img)
    for i in range(70):
        tx = r.uniform(-10, W + 10)
        th = r.uniform(30, 110) * (1.4 if r.random() < 0.3 else 1)
        base = horizon + r.uniform(-4, 6)
        pts = [(tx, base - th)]
        for j in range(1, 7):
            yj = base - th + th * j / 7
            wj = th * 0.18 * j / 7 + 2
            pts.insert(0, (tx - wj, yj))
            pts.append((tx + wj, yj))
        p.polygon(pts + [(tx + 2, base), (tx - 2, base)], (6, 10, 16))
    p.rect(0, horizon - 2, W, horizon + 3, (6, 10, 16))
    return vignette(grain(p.result(), 57, 0.008), 0.35)


def desert_dunes():
    img = vgrad(H, W, [(0, (90, 150, 215)), (0.45, (190, 210, 225)), (1, (240, 220, 190))])
    x = np.linspace(0, 1, W)
    for k in range(5):
        base = 200 + k * 55
        line = base - 40 * np.sin(x * (2 + k * 0.7) + k * 2.1) - 20 * fbm1d(W, 61 + k, 4, 3)
        crest = np.argmin(line)
        yy = np.arange(H)[:, None].astype(np.float32)
        lit = np.where(np.arange(W)[None, :] < crest, 1.0, 0.62)
        ripples = 0.5 + 0.5 * np.sin((yy - line[None, :]) * 0.9 + np.arange(W)[None, :] * 0.05
                                     + fbm(H, W, 70 + k, 3, 10) * 6)
        sand = col((236, 176, 110))[None, None, :] * (lit * (0.92 + 0.08 * ripples))[..., None]
        sand *= (0.9 + 0.1 * k / 4)
        img = mix(img, sand * (0.85 + 0.15 * (k / 4)), ridge_mask(H, W, line))
    # A small caravan on the far ridge.
    p = Painter(img)
    for i in range(4):
        cx, cy = 420 + i * 22, 186 + i * 1.5
        p.ellipse(cx, cy, 7, 4, (70, 45, 30))
        p.line([(cx + 6, cy - 2), (cx + 10, cy - 9)], 2, (70, 45, 30))
        p.line([(cx - 4, cy + 2), (cx - 4, cy + 10)], 1.5, (70, 45, 30))
        p.line([(cx + 4, cy + 2), (cx + 4, cy + 10)], 1.5, (70, 45, 30))
    return vignette(grain(p.result(), 71))


def autumn_forest():
    img = vgrad(H, W, [(0, (250, 220, 160)), (0.6, (220, 150, 80)), (1, (120, 70, 40))])
    img = mix(img, col((255, 240, 200)), glow(H, W, 320, 180, 300, 1.5) * 0.7)
    r = rng(81)
    p = Painter(img)
    palette = [(220, 90, 30), (240, 160, 40), (200, 50, 30), (250, 200, 70), (160, 80, 30)]
    for layer in range(4):
        depth = layer / 3
        for _ in range(int(10 + layer * 4)):
            x = r.uniform(-20, W + 20)
            width = 4 + 20 * depth ** 1.5
            trunk = np.array((60, 40, 30)) * (0.6 + 0.8 * (1 - depth)) + np.array((200, 150, 110)) * (1 - depth) * 0.4
            p.polygon([(x - width / 2, H), (x - width * 0.35, 0), (x + width * 0.35, 0), (x + width / 2, H)],
                      trunk)
        for _ in range(int(250 + 150 * layer)):
            x, y = r.uniform(-20, W + 20), r.uniform(-20, 260 + 120 * depth)
            s = 3 + 14 * depth * r.uniform(0.5, 1.2)
            c = np.array(palette[r.integers(len(palette))]) * (0.65 + 0.45 * (1 - depth))
            p.ellipse(x, y, s, s * 0.8, c)
    # Leaf-strewn path.
    img = p.result()
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    path = np.clip(1 - np.abs(xx - 320 - (H - yy) * 0.15) / (10 + (yy - 330) * 0.9), 0, 1) * (yy > 330)
    ground = cmap(fbm(H, W, 82, 6, 60), [(0, (110, 50, 20)), (0.5, (180, 90, 30)), (1, (230, 150, 60))])
    img = mix(img, ground, np.clip((yy - 340) / 30, 0, 1) * (1 - path))
    img = mix(img, col((200, 160, 110)), path * 0.8)
    rays = (0.5 + 0.5 * np.sin((xx - 320) / (yy + 60) * 14)) * np.clip(1 - yy / H, 0, 1)
    img = img + col((255, 220, 150)) * (rays * 0.12)[..., None]
    return vignette(grain(img, 83))


def lighthouse():
    img = vgrad(H, W, [(0, (80, 140, 210)), (0.55, (200, 220, 235)), (1, (200, 220, 235))])
    img = mix(img, col((255, 255, 255)), clouds(H, W, 91, 0.5, 3) * 0.9)
    horizon = 290
    sea = vgrad(H - horizon, W, [(0, (60, 110, 160)), (1, (20, 70, 110))])
    foam = fbm(H - horizon, W, 92, 6, 30)
    sea = mix(sea, col((230, 240, 245)), np.clip((foam - 0.62) * 6, 0, 1) * 0.7)
    img[horizon:] = sea
    line = 330 - 90 * np.exp(-((np.arange(W) - 470) / 170.0) ** 2) + 14 * fbm1d(W, 93, 7, 6)
    cliff = cmap(fbm(H, W, 94, 6, 30), [(0, (90, 80, 70)), (0.5, (150, 130, 100)), (1, (200, 180, 140))])
    grass_top = np.clip((np.arange(H)[:, None] - line[None, :] - 60 * fbm(H, W, 96, 4, 8)) / 40, 0, 1)
    cliff = mix(col((90, 140, 60))[None, None, :] * np.ones((H, W, 1)), cliff, grass_top)
    img = mix(img, cliff, ridge_mask(H, W, line))
    p = Painter(img)
    bx, by, tw = 470, int(line[470]) + 4, 26
    height = 150
    for i in range(6):
        y0 = by - height * i / 6
        y1 = by - height * (i + 1) / 6
        w0 = tw * (1 - 0.3 * i / 6)
        w1 = tw * (1 - 0.3 * (i + 1) / 6)
        p.polygon([(bx - w0, y0), (bx - w1, y1), (bx + w1, y1), (bx + w0, y0)],
                  (200, 40, 40) if i % 2 == 0 else (245, 240, 230))
    top = by - height
    p.rect(bx - 20, top - 4, bx + 20, top + 2, (50, 50, 60))
    p.rect(bx - 13, top - 24, bx + 13, top - 4, (255, 230, 140))
    p.polygon([(bx - 16, top - 24), (bx, top - 40), (bx + 16, top - 24)], (60, 40, 40))
    p.rect(bx + 26, by - 30, bx + 70, by, (240, 235, 225))
    p.polygon([(bx + 22, by - 30), (bx + 48, by - 48), (bx + 74, by - 30)], (160, 60, 50))
    return vignette(grain(p.result(), 95))


def skyline():
    img = sky_with_sun(H, W, [(0, (40, 40, 90)), (0.4, (200, 90, 100)), (0.7, (255, 170, 90)),
                              (1, (255, 190, 110))], (200, 300, 28), (255, 150, 80), 101, (140, 70, 90), 0.66)
    horizon = 340
    r = rng(102)
    p = Painter(img)
    for layer, (shade, hmin, hmax) in enumerate([((110, 60, 80), 60, 150), ((60, 34, 50), 40, 200),
                                                 ((30, 18, 28), 20, 130)]):
        x = -10
        while x < W:
            bw = r.uniform(22, 60)
            bh = r.uniform(hmin, hmax)
            p.rect(x, horizon - bh, x + bw, horizon + 1, shade)
            if r.random() < 0.2:
                p.polygon([(x, horizon - bh), (x + bw / 2, horizon - bh - bw * 0.5), (x + bw, horizon - bh)], shade)
            if layer > 0:
                for wy in np.arange(horizon - bh + 6, horizon - 4, 9):
                    for wx in np.arange(x + 4, x + bw - 4, 8):
                        if r.random() < 0.35:
                            p.rect(wx, wy, wx + 3.5, wy + 4.5, (255, 200, 110) if r.random() < 0.8 else
                                   (255, 240, 200))
            x += bw + r.uniform(-6, 4)
    img = p.result()
    img = reflect(img, horizon, 103, 0.6, (20, 20, 50))
    return vignette(grain(img, 104))


def tulip_rows():
    w, h = 480, 640
    img = vgrad(h, w, [(0, (120, 170, 225)), (0.3, (215, 230, 240)), (1, (215, 230, 240))])
    img = mix(img, col((255, 255, 255)), clouds(h, w, 111, 0.55, 3) * 0.9)
    horizon = 210
    p = Painter(img)
    p.rect(0, horizon - 6, w, horizon + 2, (90, 120, 80))
    # A windmill on the horizon.
    mx, my = 360, horizon - 6
    p.polygon([(mx - 14, my), (mx - 8, my - 60), (mx + 8, my - 60), (mx + 14, my)], (120, 80, 60))
    for a in (0.3, 0.3 + math.pi / 2, 0.3 + math.pi, 0.3 + 3 * math.pi / 2):
        ex, ey = mx + 48 * math.cos(a), my - 62 + 48 * math.sin(a)
        p.line([(mx, my - 62), (ex, ey)], 4, (90, 60, 50))
    colours = [(230, 40, 50), (250, 200, 40), (240, 120, 160), (250, 130, 40), (160, 60, 170), (250, 250, 240)]
    vanish_x = 240
    rows = 9
    r = rng(112)
    for i in range(rows):
        x_bottom_left = (i / rows) * w * 3 - w
        x_bottom_right = ((i + 1) / rows) * w * 3 - w
        colour = np.array(colours[i % len(colours)])
        # Dark soil between the rows.
        p.polygon([(vanish_x + (x_bottom_left - vanish_x) * 0.02, horizon), (x_bottom_left, h),
                   (x_bottom_right, h), (vanish_x + (x_bottom_right - vanish_x) * 0.02, horizon)], (70, 90, 40))
        n = 170
        for k in range(n):
            t = (k / n) ** 1.7
            y = horizon + t * (h - horizon)
            s = 1 + 9 * t
            xl = vanish_x + (x_bottom_left - vanish_x) * (0.02 + 0.98 * t)
            xr = vanish_x + (x_bottom_right - vanish_x) * (0.02 + 0.98 * t)
            for _ in range(1 + int(t * 3)):
                fx = r.uniform(xl + (xr - xl) * 0.12, xr - (xr - xl) * 0.12)
                shade = colour * r.uniform(0.75, 1.05)
                p.ellipse(fx, y, s, s * 1.2, shade)
                p.ellipse(fx - s * 0.3, y - s * 0.3, s * 0.4, s * 0.5, np.minimum(shade * 1.25, 255))
    return vignette(grain(p.result(), 113))


def balloons():
    w, h = 480, 640
    img = vgrad(h, w, [(0, (70, 120, 200)), (0.6, (250, 190, 140)), (1, (250, 210, 160))])
    img = mix(img, col((255, 240, 230)), clouds(h, w, 121, 0.58, 3) * 0.7)
    fields = 560 - 20 * fbm1d(w, 122, 5, 4)
    ground = cmap(fbm(h, w, 123, 6, 30), [(0, (90, 110, 60)), (0.5, (140, 140, 70)), (1, (200, 170, 90))])
    img = mix(img, ground, ridge_mask(h, w, fields))
    r = rng(124)
    p = Painter(img)
    stripes = [[(230, 60, 50), (250, 200, 60)], [(60, 110, 200), (250, 250, 240)], [(240, 130, 40), (130, 50, 140)],
               [(50, 160, 110), (250, 220, 80)], [(220, 60, 120), (250, 170, 60)]]
    placed = sorted([(r.uniform(12, 60), r.uniform(40, w - 40), r.uniform(60, 520)) for _ in range(8)])
    for k, (size, x, y) in enumerate(placed):
        a, b = stripes[k % len(stripes)]
        n = 8
        for i in range(n):
            t0, t1 = -math.pi / 2 + math.pi * i / n, -math.pi / 2 + math.pi * (i + 1) / n
            pts = []
            for j in range(13):
                v = -math.pi / 2 + math.pi * 1.18 * j / 12
                rr = size * (math.cos(v) if v < math.pi / 2 else 0.0)
                yy = y + size * 1.1 * math.sin(v) * (1 if v < 0 else 0.95)
                pts.append((x + rr * math.sin(t0), yy))
            for j in reversed(range(13)):
                v = -math.pi / 2 + math.pi * 1.18 * j / 12
                rr = size * (math.cos(v) if v < math.pi / 2 else 0.0)
                yy = y + size * 1.1 * math.sin(v) * (1 if v < 0 else 0.95)
                pts.append((x + rr * math.sin(t1), yy))
            light = 0.7 + 0.35 * math.cos((t0 + t1) / 2 + 0.5)
            p.polygon(pts, np.array(a if i % 2 == 0 else b) * light)
        by = y + size * 1.25
        p.line([(x - size * 0.3, y + size * 0.95), (x - size * 0.12, by)], max(1, size * 0.03), (80, 60, 40))
        p.line([(x + size * 0.3, y + size * 0.95), (x + size * 0.12, by)], max(1, size * 0.03), (80, 60, 40))
        p.rect(x - size * 0.14, by, x + size * 0.14, by + size * 0.22, (120, 80, 40))
    return vignette(grain(p.result(), 125))


def sunflower():
    w, h = 480, 640
    img = vgrad(h, w, [(0, (70, 130, 210)), (1, (170, 210, 235))])
    img = mix(img, col((255, 255, 255)), clouds(h, w, 131, 0.58, 3) * 0.8)
    p = Painter(img)
    r = rng(132)
    # Blurred companions behind.
    for _ in range(7):
        cx, cy, s = r.uniform(0, w), r.uniform(350, 640), r.uniform(25, 50)
        for k in range(16):
            a = k * math.pi / 8
            p.ellipse(cx + s * 1.1 * math.cos(a), cy + s * 1.1 * math.sin(a), s * 0.5, s * 0.5, (230, 180, 40))
        p.ellipse(cx, cy, s * 0.7, s * 0.7, (90, 60, 20))
    img = blur(p.result(), 4)
    p = Painter(img)
    p.line([(240, 640), (245, 300)], 16, (70, 110, 40))
    p.ellipse(200, 470, 60, 22, (80, 130, 50))
    p.ellipse(300, 420, 55, 20, (70, 120, 45))
    cx, cy, R = 240, 270, 95
    for ring, (rr, c) in enumerate([(1.0, (220, 150, 20)), (0.92, (250, 200, 40))]):
        for k in range(34):
            a = k * 2 * math.pi / 34 + ring * 0.09
            px, py = cx + R * 1.25 * rr * math.cos(a), cy + R * 1.25 * rr * math.sin(a)
            tip = (cx + R * 1.75 * rr * math.cos(a), cy + R * 1.75 * rr * math.sin(a))
            side = 0.14
            p.polygon([(cx + R * 0.9 * math.cos(a - side), cy + R * 0.9 * math.sin(a - side)), tip,
                       (cx + R * 0.9 * math.cos(a + side), cy + R * 0.9 * math.sin(a + side))],
                      np.array(c) * r.uniform(0.85, 1.05))
    p.ellipse(cx, cy, R, R, (70, 40, 15))
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(900):
        rad = R * 0.97 * math.sqrt(i / 900)
        a = i * golden
        s = 1.2 + 2.2 * rad / R
        shade = 0.6 + 0.6 * (rad / R)
        p.ellipse(cx + rad * math.cos(a), cy + rad * math.sin(a), s, s, np.array((120, 70, 25)) * shade)
    return vignette(grain(p.result(), 133))
