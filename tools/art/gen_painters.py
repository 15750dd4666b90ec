"""Painter bodies, tumble, frozen and dry brushes, masks, shadows, arrows, bandage, icons."""
import math

import numpy as np
from PIL import Image

import artlib as A
import palette as P
from brush import MARKS, SCHEMES, draw_brush

BODIES = {109: "pink", 114: "blue", 115: "orange", 111: "green"}
TUMBLES = {126: "pink", 127: "blue", 128: "orange", 129: "green"}


PAINTER_OF = {"pink": 0, "blue": 1, "orange": 2, "green": 3}


def painter_exclude(name):
    """What a painter's pictures may not use: everything but its own ramp and the
    neutral and mark colours, so the colour-blind palette recolours all of it."""
    keep = set(P.painter_allowed(PAINTER_OF[name]))
    return tuple(i for i in range(256) if i not in keep)


def brush_frame(name, frame, eyes="open", w=38, h=40, ss=4):
    """One body frame. The frozen and dry brushes are shared and wear no mark: the game
    puts each painter's own handle and mark on them and outlines them in its colour."""
    pic = A.Pic(w, h, ss)
    draw_brush(pic, SCHEMES[name], frame, eyes=eyes, mark=MARKS.get(name))
    return pic


def make_bodies():
    for bid, name in BODIES.items():
        ex = painter_exclude(name)
        A.save_bitmap(bid, A.stack(brush_frame(name, f).indices(exclude=ex) for f in range(4)))
    A.save_bitmap(159, brush_frame("ice", 0, eyes="closed").indices())
    A.save_bitmap(171, A.stack(brush_frame("dry", f, eyes="closed").indices() for f in range(4)))


def make_tumbles():
    for bid, name in TUMBLES.items():
        ss = 4
        pic = A.Pic(38, 40, ss)
        draw_brush(pic, SCHEMES[name], 1, eyes="closed", mark=MARKS[name])
        im = Image.fromarray((np.clip(pic.a, 0, 1) * 255).astype(np.uint8), "RGBA")
        big = Image.new("RGBA", (60 * ss, 60 * ss), (0, 0, 0, 0))
        big.paste(im, (11 * ss, 10 * ss))
        rot = big.rotate(148, resample=Image.BICUBIC, center=(30 * ss, 32 * ss))
        # fit the turned brush into 38 x 41, keeping its size where possible
        bbox = rot.getbbox()
        crop = rot.crop(bbox)
        f = min(37 * ss / crop.width, 40 * ss / crop.height, 1.0)
        crop = crop.resize((max(1, int(crop.width * f)), max(1, int(crop.height * f))), Image.LANCZOS)
        canvas = Image.new("RGBA", (38 * ss, 41 * ss), (0, 0, 0, 0))
        canvas.paste(crop, ((38 * ss - crop.width) // 2, (41 * ss - crop.height) // 2), crop)
        rgba = np.asarray(canvas.resize((38, 41), Image.BOX))
        idx = A.quantize(rgba, exclude=painter_exclude(name))
        # little dizzy stars by the brush
        for (x, y) in ((3, 3), (33, 5)):
            for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
                idx[y + dy, x + dx] = P.ramp("yellow")[2]
            idx[y, x] = P.WHITE
        A.save_bitmap(bid, idx)


def make_masks():
    m = np.full((40, 38), P.CYAN, dtype=np.uint8)
    m[16:38, 4:34] = P.BLACK
    A.save_bitmap(119, m)
    m = np.full((44, 44), P.CYAN, dtype=np.uint8)
    m[19:42, 3:41] = P.BLACK
    A.save_bitmap(157, m)


def dithered_ellipse(w, h, rx, ry, cy=None):
    idx = np.full((h, w), P.CYAN, dtype=np.uint8)
    yy, xx = np.mgrid[0:h, 0:w]
    cx = (w - 1) / 2
    cy = (h - 1) / 2 if cy is None else cy
    inside = ((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2 <= 1
    checker = (xx + yy) % 2 == 0
    idx[inside & checker] = P.ramp("grey")[1]
    idx[0, 0] = P.CYAN
    return idx


def make_shadows():
    A.save_bitmap(120, dithered_ellipse(32, 21, 14.5, 8.5))
    A.save_bitmap(164, dithered_ellipse(40, 26, 18.5, 10.5))


def arrow(k, fill, edge, ss=8):
    pic = A.Pic(15, 15, ss)
    a = math.radians(k * 11.25)
    ca, sa = math.cos(a), -math.sin(a)  # screen y grows downwards

    def R(x, y):
        return (7.5 + x * ca - y * sa, 7.5 + x * sa + y * ca)

    shape = [(6.2, 0), (-1.0, -5.6), (-1.0, -2.2), (-5.6, -2.2), (-5.6, 2.2), (-1.0, 2.2), (-1.0, 5.6)]
    m = pic.poly([R(x, y) for x, y in shape])
    pic.paint(pic.grow(m, 1.0), edge)
    pic.paint(m, fill)
    return pic.indices()


def make_arrows():
    A.save_bitmap(117, A.stack(arrow(k, (255, 255, 255), (20, 20, 30)) for k in range(32)))
    A.save_bitmap(118, A.stack(arrow(k, (255, 214, 40), (200, 20, 30)) for k in range(32)))


def make_bandage():
    pic = A.Pic(22, 22, 6)
    tape = (236, 196, 150)
    edge = (120, 72, 40)
    for ang in (45, -45):
        a = math.radians(ang)
        dx, dy = math.cos(a) * 9.2, math.sin(a) * 9.2
        nx, ny = -math.sin(a) * 3.0, math.cos(a) * 3.0
        c = (11, 11)
        pts = [(c[0] - dx + nx, c[1] - dy + ny), (c[0] + dx + nx, c[1] + dy + ny),
               (c[0] + dx - nx, c[1] + dy - ny), (c[0] - dx - nx, c[1] - dy - ny)]
        m = pic.poly(pts)
        pic.paint(pic.grow(m, 0.9), edge)
        pic.paint(m, tape)
        pad = pic.poly([(c[0] - dx * 0.3 + nx * 0.7, c[1] - dy * 0.3 + ny * 0.7),
                        (c[0] + dx * 0.3 + nx * 0.7, c[1] + dy * 0.3 + ny * 0.7),
                        (c[0] + dx * 0.3 - nx * 0.7, c[1] + dy * 0.3 - ny * 0.7),
                        (c[0] - dx * 0.3 - nx * 0.7, c[1] - dy * 0.3 - ny * 0.7)])
        pic.paint(pad, (255, 240, 226))
    for (x, y) in ((5, 5), (17, 17), (17, 5), (5, 17)):
        pic.paint(pic.ellipse((x - 0.5, y - 0.5, x + 0.5, y + 0.5)), edge)
    A.save_bitmap(121, pic.indices())


def make_icons():
    frames = []
    for name in ("pink", "blue", "orange", "green"):
        pic = A.Pic(38, 41, 4)
        draw_brush(pic, SCHEMES[name], 0, oy=0.5, mark=MARKS[name])
        frames.append(pic.indices(exclude=painter_exclude(name)))
    A.save_bitmap(145, A.stack(frames))


def make():
    make_bodies()
    make_tumbles()
    make_masks()
    make_shadows()
    make_arrows()
    make_bandage()
    make_icons()


if __name__ == "__main__":
    make()
    A.write_rc()
