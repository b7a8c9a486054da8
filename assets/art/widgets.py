"""Styled building blocks: lettering, buttons, panels. One look for the whole game."""
import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import paint


def fancy_text(layer, x, y, text, size, top=paint.CREAM, bottom=paint.AMBER, outline=(40, 20, 10),
               stroke=None, shadow=True, serif=True, italic=False, bold=True, anchor="mm"):
    """Lettering with a gradient face, a dark rim and a soft drop shadow."""
    ss = layer.ss
    f = paint.font(int(size * ss), bold=bold, serif=serif, italic=italic)
    stroke_w = int(round((stroke if stroke is not None else max(1.0, size / 14)) * ss))
    pos = (x * ss, y * ss)
    if shadow:
        sh = Image.new("L", layer.img.size, 0)
        ImageDraw.Draw(sh).text((pos[0] + 2 * ss, pos[1] + 2 * ss), text, font=f, fill=200, anchor=anchor,
                                stroke_width=stroke_w, stroke_fill=200)
        sh = sh.filter(ImageFilter.GaussianBlur(1.6 * ss))
        shadow_img = Image.new("RGBA", layer.img.size, (12, 6, 3, 0))
        shadow_img.putalpha(sh)
        layer.img = Image.alpha_composite(layer.img, shadow_img)
        layer.draw = ImageDraw.Draw(layer.img)
    layer.draw.text(pos, text, font=f, fill=outline + (255,), anchor=anchor,
                    stroke_width=stroke_w, stroke_fill=outline + (255,))
    m = Image.new("L", layer.img.size, 0)
    ImageDraw.Draw(m).text(pos, text, font=f, fill=255, anchor=anchor)
    bbox = m.getbbox()
    if bbox is None:
        return
    # Gradient spans the letters' own height so every word gets the full sweep.
    h = layer.img.size[1]
    t = np.clip((np.arange(h) - bbox[1]) / max(1, bbox[3] - bbox[1]), 0, 1)[:, None, None]
    grad = np.array(top, float) * (1 - t) + np.array(bottom, float) * t
    grad = np.broadcast_to(grad, (h, layer.img.size[0], 3)).astype(np.uint8)
    g = Image.fromarray(grad, "RGB").convert("RGBA")
    g.putalpha(m)
    layer.img = Image.alpha_composite(layer.img, g)
    layer.draw = ImageDraw.Draw(layer.img)


def fit_size(text, max_w, max_size, serif=True, italic=False, bold=True):
    size = max_size
    while size > 6:
        f = paint.font(size * paint.SS, bold=bold, serif=serif, italic=italic)
        if f.getlength(text) / paint.SS <= max_w:
            return size
        size -= 1
    return size


# The three looks of a button: normal, "sel" (pointer over it), "jos" (pressed).
BUTTON_LOOKS = {
    "": dict(top=(104, 60, 32), bottom=(58, 32, 17), rim=(214, 142, 72), text=paint.PEACH,
             glow=None, shift=0),
    "sel": dict(top=(196, 118, 52), bottom=(122, 66, 28), rim=(255, 222, 160), text=(255, 246, 232),
                glow=(255, 190, 110), shift=0),
    "jos": dict(top=(40, 22, 12), bottom=(92, 52, 26), rim=(176, 100, 42), text=(255, 186, 120),
                glow=None, shift=1),
}


def button(w, h, label, look, matte=paint.MENU_MATTE, size=None, icon=None, radius=None):
    """A rounded plaque with a label; returns the flattened RGB array."""
    st = BUTTON_LOOKS[look]
    layer = paint.Layer(w, h)
    r = radius if radius is not None else min(h / 2 - 1, 9)
    # Dark outer rim so the button reads on any backdrop.
    layer.rounded(0, 0, w, h, r, fill=(30, 16, 8, 255))
    m = layer.mask()
    ImageDraw.Draw(m).rounded_rectangle(layer.box(1, 1, w - 1, h - 1), radius=(r - 1) * layer.ss, fill=255)
    layer.paste_gradient(m, st["top"], st["bottom"])
    layer.rounded(1, 1, w - 1, h - 1, r - 1, outline=st["rim"] + (255,), width=1.2)
    if look != "jos":
        # Glassy sheen over the upper half.
        sheen = paint.Layer(w, h)
        sheen.rounded(2.5, 2.2, w - 2.5, h / 2, max(1, r - 2), fill=(255, 235, 200, 46 if look == "" else 70))
        layer.compose(sheen)
    else:
        # Pressed: an inner shadow along the top edge.
        inner = paint.Layer(w, h)
        inner.rounded(2, 2, w - 2, 5, 2, fill=(10, 5, 2, 110))
        inner.blur(0.8)
        layer.compose(inner)
    size = size or fit_size(label, w - 14, int(h * 0.56), serif=False)
    cx, cy = w / 2 + st["shift"], h / 2 + st["shift"] + 0.5
    if icon is not None:
        cx = icon(layer, w, h, st, cx, cy)
    if st["glow"] is not None:
        glow = paint.Layer(w, h)
        glow.text(cx, cy, label, size, st["glow"] + (150,), anchor="mm")
        glow.blur(1.2)
        layer.compose(glow)
    layer.text(cx + 0.8, cy + 0.8, label, size, (20, 10, 5, 200), anchor="mm")
    layer.text(cx, cy, label, size, st["text"] + (255,), anchor="mm")
    return paint.flatten(layer.final(), matte)


def panel(layer, x0, y0, x1, y1, r=8, top=(74, 42, 22), bottom=(44, 24, 13), rim=paint.AMBER, rim_w=1.5):
    layer.rounded(x0, y0, x1, y1, r, fill=(24, 12, 6, 255))
    m = layer.mask()
    ImageDraw.Draw(m).rounded_rectangle(layer.box(x0 + 1, y0 + 1, x1 - 1, y1 - 1),
                                        radius=max(1, r - 1) * layer.ss, fill=255)
    layer.paste_gradient(m, top, bottom)
    layer.rounded(x0 + 1, y0 + 1, x1 - 1, y1 - 1, max(1, r - 1), outline=rim + (255,), width=rim_w)
