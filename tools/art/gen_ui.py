"""Menu and match furniture: clock segments, arrows, keys, crosses, frames,
plates, the trophy, the status bar, the parchment panel and the paper texture."""
import math

import numpy as np
from PIL import Image

import artlib as A
import palette as P
import gen_text as T
from gen_paint import periodic_noise

OUT = (24, 16, 40)


def text_in_box(pic, text, box, font=A.FONT_BOLD):
    """A mask for the whole pic holding text fitted into box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    sub = A.Pic(int(x1 - x0), int(y1 - y0), pic.ss)
    m = T.text_mask(sub, text, font, 0.5)
    full = Image.new("L", (pic.W, pic.H), 0)
    full.paste(m, (int(x0 * pic.ss), int(y0 * pic.ss)))
    return full


def star_points(cx, cy, r_out, r_in, n, rot=0.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / n - math.pi / 2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def gem(pic, oy, fill_top, fill_bottom, edge, small=False):
    inset = 3.0 if small else 1.5
    m = pic.rect((inset, oy + inset, 16 - inset, oy + 16 - inset), radius=3)
    pic.paint(pic.grow(m, 1.0), edge)
    pic.paint_array(m, pic.vgrad(fill_top, fill_bottom, oy + 2, oy + 14))
    if not small:
        pic.paint(pic.rect((4, oy + 3.5, 9, oy + 5.5), radius=1), (255, 255, 255), alpha=0.8)


def make_segments():
    for bid, left in ((131, ((200, 255, 170), (40, 170, 60))), (207, ((255, 230, 140), (230, 80, 20)))):
        pic = A.Pic(16, 32, 6)
        gem(pic, 0, left[0], left[1], OUT)
        if bid == 207:
            pic.paint(pic.poly(star_points(8, 8, 4.2, 1.9, 5)), (255, 255, 230))
        gem(pic, 16, (90, 90, 110), (50, 50, 64), OUT, small=True)
        if bid == 207:
            pic.paint(pic.ellipse((6.5, 22.5, 9.5, 25.5)), (230, 80, 20))
        A.save_bitmap(bid, pic.indices())


def make_menu_arrows():
    for bid, right in ((135, True), (136, False)):
        frames = []
        for f in range(2):
            pic = A.Pic(17, 28, 6)
            s = 1.0 if f == 0 else 0.78
            cx, cy = 8.5, 14
            pts = [(-6, -11), (7, 0), (-6, 11), (-3, 0)]
            pts = [(cx + (x if right else -x) * s, cy + y * s) for x, y in pts]
            m = pic.poly(pts)
            pic.paint(pic.grow(m, 1.4), OUT)
            top, bottom = ((255, 255, 180), (255, 150, 0)) if f == 0 else ((255, 200, 120), (220, 90, 0))
            pic.paint_array(m, pic.vgrad(top, bottom, 3, 25))
            frames.append(pic.indices())
        A.save_bitmap(bid, A.stack(frames))


def keycap(pic, x0, y0, label, light):
    face_top, face_bottom, edge, ink = (
        ((255, 255, 255), (200, 204, 214), (40, 40, 56), (30, 30, 50)) if light else
        ((255, 150, 140), (200, 20, 30), (70, 0, 8), (255, 255, 255)))
    m = pic.rect((x0 + 1, y0 + 1, x0 + 29, y0 + 31), radius=4)
    pic.paint(pic.grow(m, 1.0), edge)
    pic.paint(m, A.shade(face_bottom, 0.75))
    top = pic.rect((x0 + 3, y0 + 2.5, x0 + 27, y0 + 26), radius=3)
    pic.paint_array(top, pic.vgrad(face_top, face_bottom, y0 + 3, y0 + 26))
    cx, cy = x0 + 15, y0 + 14.5
    if label in ("<", ">"):
        d = -1 if label == "<" else 1
        pts = [(cx - 7 * d, cy - 2.5), (cx, cy - 2.5), (cx, cy - 7), (cx + 8 * d, cy),
               (cx, cy + 7), (cx, cy + 2.5), (cx - 7 * d, cy + 2.5)]
        pic.paint(pic.poly(pts), ink)
    else:
        pic.paint(text_in_box(pic, label, (x0 + 8, y0 + 6, x0 + 22, y0 + 23)), ink)


def make_keys():
    pairs = (("<", ">"), ("Z", "X"), ("N", "M"), ("4", "6"))
    for bid, light in ((210, True), (213, False)):
        frames = []
        for a, b in pairs:
            pic = A.Pic(63, 33, 4)
            keycap(pic, 1, 0.5, a, light)
            keycap(pic, 33, 0.5, b, light)
            frames.append(pic.indices())
        A.save_bitmap(bid, A.stack(frames))


def make_pad_mark():
    """260: a small gamepad in the keycaps' style, shown on the setup screen beside the
    keys of a player who has a pad (the game draws it only then)."""
    pic = A.Pic(34, 24, 6)
    # The body: a wide rounded bar with a grip hanging down at each end.
    body = pic.rect((3, 3, 31, 15), radius=6)
    body = pic.ellipse((1.5, 6, 13, 22.5), m=body)
    body = pic.ellipse((21, 6, 32.5, 22.5), m=body)
    pic.paint(pic.grow(body, 1.2), OUT)
    pic.paint_array(body, pic.vgrad((255, 255, 255), (176, 182, 198), 3, 22))
    pic.paint(pic.rect((8, 4, 26, 6), radius=1), (255, 255, 255), alpha=0.7)
    # The d-pad on the left, four buttons on the right, in the paint colours.
    cross = pic.rect((5.5, 9.5, 14.5, 12.5))
    cross = pic.rect((8.5, 6.5, 11.5, 15.5), m=cross)
    pic.paint(cross, (40, 40, 56))
    for (bx, by), colour in (((24.5, 7.5), (42, 159, 255)), ((27.5, 10.5), (255, 95, 170)),
                             ((24.5, 13.5), (85, 223, 85)), ((21.5, 10.5), (255, 191, 85))):
        b = pic.ellipse((bx - 1.6, by - 1.6, bx + 1.6, by + 1.6))
        pic.paint(pic.grow(b, 0.6), OUT)
        pic.paint(b, colour)
    A.save_bitmap(260, pic.indices())


def make_cross():
    pic = A.Pic(100, 100, 4)
    m = pic.line([(18, 18), (82, 82)], 17)
    m = pic.line([(82, 18), (18, 82)], 17, m=m)
    pic.paint(pic.grow(m, 3.5), (60, 0, 6))
    pic.paint_array(m, pic.vgrad((255, 120, 110), (200, 10, 20), 10, 90))
    hl = pic.line([(21, 17), (40, 36)], 3.5)
    pic.paint(hl, (255, 200, 190), alpha=0.8)
    A.save_bitmap(212, pic.indices())


def make_vs():
    pic = A.Pic(60, 60, 6)
    m = pic.poly(star_points(30, 30, 29, 19, 12, 0.1))
    pic.paint(pic.grow(m, 1.2), (120, 20, 0))
    pic.paint_array(m, pic.vgrad((255, 250, 150), (255, 140, 0), 4, 56))
    t = text_in_box(pic, "VS", (15, 20, 45, 40))
    pic.paint(pic.grow(t, 1.6), (255, 255, 255))
    pic.paint(t, (200, 10, 30))
    A.save_bitmap(216, pic.indices())


def make_bracket():
    pic = A.Pic(19, 48, 6)
    pts = [(3, 3), (9, 4), (11, 8), (11, 19), (15, 24), (11, 29), (11, 40), (9, 44), (3, 45)]
    m = pic.line(pts, 3.2)
    pic.paint(pic.grow(m, 1.0), (60, 24, 6))
    pic.paint(m, (170, 90, 30))
    A.save_bitmap(219, pic.indices())


def frame_column(h, left_edge=False, right_edge=False, w=1):
    """RGB colours of the name entry frame: a blue panel with a gold rim."""
    rgb = np.zeros((h, w, 3), dtype=np.float64)
    ys = np.arange(h)
    body = np.stack([30 + 30 * ys / h, 50 + 40 * ys / h, 140 + 60 * ys / h], axis=1)
    rgb[:] = body[:, None, :]
    gold_hi, gold, gold_lo = (255, 240, 150), (230, 170, 30), (120, 70, 0)
    rgb[0:1], rgb[h - 1:h] = OUT, OUT
    rgb[1:3] = gold_hi
    rgb[3:5] = gold
    rgb[5:6] = gold_lo
    rgb[h - 6:h - 5] = gold_hi
    rgb[h - 5:h - 3] = gold
    rgb[h - 3:h - 1] = gold_lo
    return rgb


def make_name_entry():
    h = 75
    mid = frame_column(h, w=11)
    A.save_bitmap(236, A.quantize_opaque(mid.round().astype(int)))
    for bid, left in ((240, True), (242, False)):
        rgb = np.repeat(frame_column(h), 20, axis=1)
        cols = range(0, 6) if left else range(19, 13, -1)
        shades = [OUT, (255, 240, 150), (255, 240, 150), (230, 170, 30), (230, 170, 30), (120, 70, 0)]
        for c, col in zip(cols, shades):
            rgb[1:h - 1, c] = col
        rgb[:, 0 if left else 19] = OUT
        # rivets in the rim
        for y in (16, 37, 58):
            x = 11 if left else 8
            rgb[y - 1:y + 2, x - 1:x + 2] = (230, 170, 30)
            rgb[y, x] = (255, 250, 210)
        A.save_bitmap(bid, A.quantize_opaque(rgb.round().astype(int)))
    # the input field: white with a dark inset edge
    field = np.zeros((25, 11, 3))
    field[:] = (250, 250, 246)
    field[0], field[1], field[24] = OUT, (170, 170, 190), OUT
    field[23] = (220, 220, 230)
    A.save_bitmap(237, A.quantize_opaque(field.astype(int)))
    for bid, left in ((241, True), (238, False)):
        f = np.repeat(field[:, :1], 6, axis=1).copy()
        if left:
            f[:, 0] = OUT
            f[1:24, 1] = (170, 170, 190)
        else:
            f[:, 5] = OUT
            f[1:24, 4] = (220, 220, 230)
        A.save_bitmap(bid, A.quantize_opaque(f.astype(int)))
    # cursor: a blinking block; its second frame is empty
    cur = np.full((36, 11), P.CYAN, dtype=np.uint8)
    cur[3:16, 1:10] = P.ramp("red")[4]
    cur[15:17, 1:10] = P.ramp("red")[1]
    A.save_bitmap(239, cur)


def make_plate():
    pic = A.Pic(180, 25, 4, bg=(250, 244, 226, 255))
    m = pic.rect((0.5, 0.5, 179.5, 24.5), radius=6)
    pic.paint(m, (120, 70, 30))
    inner = pic.rect((2, 2, 178, 23), radius=5)
    pic.paint_array(inner, pic.vgrad((255, 248, 220), (236, 206, 150), 2, 23))
    pic.paint(pic.rect((6, 4, 174, 7), radius=2), (255, 255, 240), alpha=0.7)
    A.save_bitmap(243, pic.opaque())


def make_trophy():
    pic = A.Pic(32, 38, 6)
    gold = ((255, 250, 190), (220, 150, 10))
    edge = (70, 36, 0)
    cup = pic.poly([(6, 3), (26, 3), (25, 12), (21, 19), (11, 19), (7, 12)])
    cup = pic.ellipse((6, 8, 26, 22), m=cup)
    handles = pic.line([(7, 6), (2, 7), (3, 13), (8, 15)], 2.2)
    handles = pic.line([(25, 6), (30, 7), (29, 13), (24, 15)], 2.2, m=handles)
    stem = pic.poly([(14, 20), (18, 20), (19, 28), (13, 28)])
    base = pic.rect((8, 28, 24, 35), radius=1.5)
    for m in (handles, stem, base, cup):
        pic.paint(pic.grow(m, 1.0), edge)
    for m in (handles, stem, cup):
        pic.paint_array(m, pic.vgrad(gold[0], gold[1], 3, 22))
    pic.paint(base, (140, 70, 20))
    pic.paint(pic.rect((10, 30, 22, 33), radius=0.5), (240, 200, 90))
    pic.paint(pic.rect((9, 5, 12, 14), radius=1.5), (255, 255, 240), alpha=0.85)
    pic.paint(pic.poly(star_points(18, 10, 3.6, 1.6, 5)), (255, 255, 220))
    A.save_bitmap(149, pic.indices())


def make_status_bar():
    pic = A.Pic(640, 32, 2)
    pic.a[..., :3] = pic.vgrad((80, 60, 150), (30, 20, 70), 0, 32) / 255.0
    pic.a[..., 3] = 1
    pic.paint(pic.rect((0, 0, 640, 1)), (160, 150, 230))
    pic.paint(pic.rect((0, 31, 640, 32)), (10, 6, 24))

    def well(x0, x1):
        pic.paint(pic.rect((x0, 5, x1, 28), radius=4), (230, 180, 60))
        pic.paint(pic.rect((x0 + 1, 6, x1 - 1, 27), radius=3), (16, 10, 30))
        pic.paint(pic.rect((x0 + 2, 7, x1 - 1, 27), radius=3), (36, 26, 70))

    well(63, 95)
    well(148, 495)
    well(503, 639)
    label = text_in_box(pic, "ROUND", (5, 9, 60, 24))
    pic.paint(pic.grow(label, 1.0), (10, 6, 24))
    pic.paint_array(label, pic.vgrad((255, 255, 200), (255, 190, 40), 9, 24))
    label = text_in_box(pic, "TIME", (101, 9, 145, 24))
    pic.paint(pic.grow(label, 1.0), (10, 6, 24))
    pic.paint_array(label, pic.vgrad((255, 255, 200), (255, 190, 40), 9, 24))
    A.save_bitmap(202, pic.opaque(exclude=P.PAINT_INDICES))


def make_parchment():
    w, h = 500, 332
    pic = A.Pic(w, h, 2)
    sheet = pic.rect((22, 26, 478, 306))
    tex = periodic_noise(h * 2, w * 2, 21, 12)
    base = pic.vgrad((246, 230, 190), (232, 208, 160), 26, 306).copy()
    base += (tex * 3)[..., None]
    # darker, burnt looking side edges
    xs = np.arange(w * 2) / 2.0
    side = np.clip(1 - np.minimum(xs - 22, 478 - xs) / 26.0, 0, 1)
    base -= (side ** 2 * 60)[None, :, None] * np.array([0.8, 1.0, 1.4])
    pic.paint(pic.grow(sheet, 1.5), (90, 50, 20))
    pic.paint_array(sheet, np.clip(base, 0, 255))
    for y0 in (4, 296):
        roll = pic.rect((8, y0, 492, y0 + 32), radius=15)
        pic.paint(pic.grow(roll, 1.5), (70, 36, 12))
        pic.paint_array(roll, pic.vgrad((255, 240, 200), (180, 130, 70), y0, y0 + 32))
        pic.paint(pic.rect((20, y0 + 6, 480, y0 + 10), radius=2), (255, 250, 230), alpha=0.7)
        for x in (8, 476):
            cap = pic.ellipse((x, y0 + 2, x + 16, y0 + 30))
            pic.paint(pic.grow(cap, 1.0), (70, 36, 12))
            pic.paint_array(cap, pic.vgrad((230, 180, 60), (140, 80, 10), y0, y0 + 30))
    # a thin ruled frame inside the sheet
    pic.paint(pic.rect((40, 44, 460, 46)), (170, 110, 60), alpha=0.6)
    pic.paint(pic.rect((40, 286, 460, 288)), (170, 110, 60), alpha=0.6)
    A.save_bitmap(165, pic.indices())


# the lightest shade of each painter's ramp
PASTELS = [A.PAL[P.ramp(name)[-1]] for name in ("pink", "blue", "orange", "green")]


def make_paper_texture():
    h, w = 238, 640
    n = periodic_noise(h, w, 31, 25) * 2.5 + periodic_noise(h, w, 32, 2) * 1.2
    rgb = np.zeros((h, w, 3))
    rgb[:] = (246, 238, 222)
    rgb += n[..., None]
    # faint pastel paint splats, wrapped top to bottom so the tile has no seam
    rng = np.random.default_rng(33)
    yy, xx = np.mgrid[0:h, 0:w]
    for k in range(22):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(10, 30)
        for oy in (-h, 0, h):
            d = np.hypot(xx - cx, yy - (cy + oy))
            ang = np.arctan2(yy - (cy + oy), xx - cx)
            edge = r * (1 + 0.15 * np.sin(5 * ang + k) + 0.08 * np.sin(9 * ang + 2 * k))
            m = d < edge
            rgb[m] = PASTELS[k % 4]
    # diagonal brush strokes, also wrapped
    for k in range(8):
        x0, y0 = rng.uniform(0, w), rng.uniform(0, h)
        length, ang = rng.uniform(120, 240), rng.uniform(-0.6, 0.6)
        for oy in (-h, 0, h):
            ux, uy = math.cos(ang), math.sin(ang)
            px, py = xx - x0, yy - (y0 + oy)
            t = px * ux + py * uy
            dn = np.abs(-px * uy + py * ux)
            m = (t > 0) & (t < length) & (dn < 5 + 2 * np.sin(t / 17.0))
            rgb[m] = PASTELS[(k + 1) % 4]
    allowed = A.allowed_except(P.CYAN, *P.PAINT_INDICES)
    idx = A.nearest(np.clip(rgb, 0, 255).round().astype(int), allowed)
    A.save_bitmap(200, idx)


def make():
    make_segments()
    make_menu_arrows()
    make_keys()
    make_pad_mark()
    make_cross()
    make_vs()
    make_bracket()
    make_name_entry()
    make_plate()
    make_trophy()
    make_status_bar()
    make_parchment()
    make_paper_texture()


if __name__ == "__main__":
    make()
    A.write_rc()
