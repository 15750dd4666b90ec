"""Magic items and the short effects: ring, puff, sparkle, ripples."""
import math

import numpy as np

import artlib as A
import palette as P
from brush import SCHEMES
from gen_ui import star_points

OUT = (30, 16, 30)


def outlined(pic, m, fill, w=1.2, edge=OUT):
    pic.paint(pic.grow(m, w), edge)
    if isinstance(fill, np.ndarray):
        pic.paint_array(m, fill)
    else:
        pic.paint(m, fill)


def alarm_clock(pic):
    for x in (9, 35):
        bell = pic.ellipse((x - 6, 3, x + 6, 13))
        outlined(pic, bell, pic.vgrad((255, 250, 160), (220, 150, 10), 3, 13))
    legs = pic.line([(12, 36), (8, 42)], 2.4)
    legs = pic.line([(32, 36), (36, 42)], 2.4, m=legs)
    outlined(pic, legs, (200, 30, 40))
    body = pic.ellipse((5, 8, 39, 41))
    outlined(pic, body, pic.vgrad((255, 110, 100), (180, 10, 30), 8, 41), 1.4)
    face = pic.ellipse((10, 13, 34, 36))
    outlined(pic, face, (255, 252, 236), 0.8)
    for i in range(12):
        a = i * math.pi / 6
        r0 = 9.5 if i % 3 else 8.0
        pic.paint(pic.line([(22 + r0 * math.cos(a), 24.5 + r0 * math.sin(a)),
                            (22 + 10.6 * math.cos(a), 24.5 + 10.6 * math.sin(a))], 0.8), OUT)
    pic.paint(pic.line([(22, 24.5), (22, 16.5)], 1.6), OUT)
    pic.paint(pic.line([(22, 24.5), (28, 27)], 1.6), OUT)
    pic.paint(pic.ellipse((20.6, 23.1, 23.4, 25.9)), (200, 20, 30))
    pic.paint(pic.ellipse((9, 11, 15, 16)), (255, 220, 220), alpha=0.8)


def shoe(pic):
    sole = pic.poly([(3, 36), (41, 36), (41, 41), (3, 41)])
    up = pic.poly([(5, 20), (14, 14), (22, 17), (26, 26), (38, 28), (41, 33), (41, 37), (3, 37)])
    # a red shoe: it must stand out on blue paint as on every other
    outlined(pic, up, pic.vgrad((255, 130, 110), (190, 16, 28), 14, 37), 1.4)
    outlined(pic, sole, (250, 250, 250), 1.2)
    pic.paint(pic.rect((3, 38.5, 41, 39.5)), (170, 170, 180))
    for i in range(3):
        pic.paint(pic.line([(15 + 3.2 * i, 20 + 2.5 * i), (20 + 3.2 * i, 18.5 + 2.5 * i)], 1.2), (255, 255, 255))
    pic.paint(pic.poly([(9, 30), (16, 26), (24, 30), (32, 31), (33, 33), (10, 34)]), (255, 230, 60))
    # speed wings
    wing = pic.poly([(6, 20), (0.5, 12), (4, 13), (2, 6), (7, 10), (8, 4), (11, 15)])
    outlined(pic, wing, (255, 255, 255), 1.0)
    for y in (8, 12):
        pic.paint(pic.line([(36, y + 6), (43, y + 6)], 1.0), (120, 120, 140))


def rocket(pic, cx, cy, s, body=((255, 255, 255), (190, 196, 214)), fin=(220, 30, 40)):
    def T(x, y):
        return (cx + x * s, cy + y * s)

    flame = pic.poly([T(-4, 12), T(0, 22), T(4, 12)])
    outlined(pic, flame, pic.vgrad((255, 255, 150), (255, 100, 0), cy + 12 * s, cy + 22 * s), 0.8)
    fins = pic.poly([T(-5, 4), T(-10, 14), T(-4, 12)])
    fins = pic.poly([T(5, 4), T(10, 14), T(4, 12)], m=fins)
    outlined(pic, fins, fin, 1.0)
    hull = pic.poly([T(0, -17), T(4, -10), T(5.5, -2), T(5, 12), T(-5, 12), T(-5.5, -2), T(-4, -10)])
    outlined(pic, hull, pic.vgrad(body[0], body[1], cy - 17 * s, cy + 12 * s), 1.1)
    nose = pic.poly([T(0, -17), T(4, -10), T(-4, -10)])
    pic.paint(nose, fin)
    win = pic.ellipse((*T(-2.6, -6.5), *T(2.6, -1.3)))
    outlined(pic, win, (120, 210, 255), 0.7)
    pic.paint(pic.line([T(-2.8, -8), T(-3.2, 8)], 0.9), (255, 255, 255), alpha=0.7)


def one_rocket(pic):
    rocket(pic, 22, 19, 1.0)


def three_rockets(pic):
    rocket(pic, 10, 24, 0.72, fin=(40, 160, 60))
    rocket(pic, 34, 24, 0.72, fin=(40, 100, 220))
    rocket(pic, 22, 19, 0.85)


def potion(pic):
    flask = pic.ellipse((6.5, 15, 37.5, 41.4))
    flask = pic.rect((17, 7, 27, 19), m=flask)
    outlined(pic, flask, (220, 240, 255), 1.4)
    liquid = pic.ellipse((9, 17.5, 35, 39))
    ys = np.arange(pic.H)[:, None] / pic.ss
    lm = np.asarray(liquid, dtype=np.float32) / 255.0 * (ys > 25 + 1.5 * np.sin(np.arange(pic.W)[None, :] / pic.ss / 3.0))
    pic.paint_array(lm, pic.vgrad((210, 130, 255), (110, 30, 180), 25, 40))
    for (x, y, r) in ((16, 31, 2.0), (25, 35, 1.3), (28, 29, 1.6)):
        pic.paint(pic.ellipse((x - r, y - r, x + r, y + r)), (240, 210, 255))
    # the cork stands clear of the frame's top edge, outline and all
    cork = pic.rect((16, 2.6, 28, 9.4), radius=1.5)
    outlined(pic, cork, (170, 110, 60), 1.1)
    pic.paint(pic.rect((17.2, 4.2, 26.8, 5.0)), (210, 150, 90))
    pic.paint(pic.ellipse((11, 20, 16, 28)), (255, 255, 255), alpha=0.85)
    pic.paint(pic.poly(star_points(33, 13, 4.5, 1.8, 4)), (255, 250, 170))


def crossed_brushes(pic):
    for mirror, name in ((False, "blue"), (True, "pink")):
        sc = SCHEMES[name]

        def T(x, y):
            return (44 - x, y) if mirror else (x, y)

        handle = pic.line([T(6, 5), T(24, 25)], 4.2)
        outlined(pic, handle, sc["mid"], 1.1, sc["outline"])
        pic.paint(pic.line([T(6.5, 4.5), T(20, 19.5)], 1.0), sc["light"])
        tuft = pic.poly([T(23, 29), T(29, 23), T(38, 33), T(41, 41), T(33, 38)])
        outlined(pic, tuft, pic.vgrad(sc["light"], sc["base"], 24, 40), 1.1, sc["outline"])
        ferrule = pic.poly([T(21, 26), T(26, 21), T(30, 25), T(25, 30)])
        outlined(pic, ferrule, (214, 218, 228), 1.0, sc["outline"])
    star = pic.poly(star_points(22, 33, 6.5, 2.8, 5))
    outlined(pic, star, (255, 240, 80), 0.9)


ITEMS = [alarm_clock, shoe, one_rocket, three_rockets, potion, crossed_brushes]


def make_items():
    frames = []
    for draw in ITEMS:
        pic = A.Pic(44, 44, 6)
        draw(pic)
        idx = pic.indices()
        idx[0, 0] = P.CYAN
        frames.append(idx)
    A.save_bitmap(158, A.stack(frames))


def dither_keep(idx, density, seed):
    """Thin out a picture to a fraction of its pixels (ordered dither)."""
    bayer = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0
    h, w = idx.shape
    th = np.tile(bayer, (h // 4 + 1, w // 4 + 1))[:h, :w]
    out = idx.copy()
    out[th >= density] = P.CYAN
    return out


RING = (150, 50, 210)
RING_EDGE = (46, 10, 70)
RING_CORE = (236, 190, 255)


def make_ring():
    """A new item's ring: a violet band with a dark edge, dark enough to stand out
    on the paper (and unlike any paint), with gold sparks riding round it; it widens
    and thins out as it fades."""
    frames = []
    for f in range(13):
        t = f / 12
        pic = A.Pic(60, 60, 4)
        r = 6 + 21 * t
        wdt = 5 - 2.5 * t

        def band(width):
            o = pic.ellipse((30 - r - width / 2, 30 - r - width / 2, 30 + r + width / 2, 30 + r + width / 2))
            i = pic.ellipse((30 - r + width / 2, 30 - r + width / 2, 30 + r - width / 2, 30 + r - width / 2))
            return np.clip(np.asarray(o, np.float32) - np.asarray(i, np.float32), 0, 255) / 255.0

        pic.paint(band(wdt + 2.0), RING_EDGE)
        pic.paint(band(wdt), RING)
        pic.paint(band(wdt * 0.28), RING_CORE)
        for k in range(6):
            a = k * math.pi / 3 + t * 1.5
            sx, sy = 30 + r * math.cos(a), 30 + r * math.sin(a)
            star = pic.poly(star_points(sx, sy, 3.4 - 1.4 * t, 1.3, 4))
            pic.paint(pic.grow(star, 0.7), RING_EDGE)
            pic.paint(star, (255, 214, 40))
        idx = pic.indices()
        frames.append(dither_keep(idx, 1.0 - 0.75 * t ** 2, f))
    A.save_bitmap(170, A.stack(frames))


def make_puff():
    rng = np.random.default_rng(172)
    blobs = [(math.cos(k * 2 * math.pi / 7 + rng.uniform(-0.3, 0.3)) * rng.uniform(0.5, 1.0),
              math.sin(k * 2 * math.pi / 7 + rng.uniform(-0.3, 0.3)) * rng.uniform(0.5, 1.0),
              rng.uniform(0.45, 0.8)) for k in range(7)] + [(0.0, 0.0, 0.9)]
    frames = []
    for f in range(8):
        t = f / 7
        pic = A.Pic(46, 46, 4)
        spread = 5 + 11 * t
        size = 7 + 6 * t - 5 * t ** 3
        for bx, by, br in blobs:
            cx, cy = 23 + bx * spread, 23 + by * spread - 3 * t
            r = max(1.0, size * br * 1.2)
            m = pic.ellipse((cx - r, cy - r, cx + r, cy + r))
            pic.paint(pic.grow(m, 1.0), (110, 110, 124))
        for bx, by, br in blobs:
            cx, cy = 23 + bx * spread, 23 + by * spread - 3 * t
            r = max(1.0, size * br * 1.2)
            pic.paint(pic.ellipse((cx - r, cy - r, cx + r, cy + r)), (214, 214, 222))
            pic.paint(pic.ellipse((cx - r * 0.7, cy - r * 0.8, cx + r * 0.2, cy - r * 0.1)), (250, 250, 250))
        frames.append(dither_keep(pic.indices(), 1.0 - 0.7 * t ** 2, f))
    A.save_bitmap(172, A.stack(frames))


def make_sparkle():
    frames = []
    for f in range(9):
        t = f / 8
        s = math.sin(t * math.pi)
        pic = A.Pic(20, 20, 6)
        r = 1.5 + 8 * s
        m = pic.poly(star_points(10, 10, r, max(0.6, r * 0.28), 4, t * 0.8))
        pic.paint(pic.grow(m, 0.8), (255, 180, 0))
        pic.paint(m, (255, 255, 200))
        pic.paint(pic.ellipse((10 - 1.2 * s - 0.4, 10 - 1.2 * s - 0.4, 10 + 1.2 * s + 0.4, 10 + 1.2 * s + 0.4)), (255, 255, 255))
        frames.append(pic.indices())
    A.save_bitmap(173, A.stack(frames))


def make_ripples():
    frames = []
    for f in range(7):
        t = f / 6
        pic = A.Pic(36, 36, 4)
        for k, lag in enumerate((0.0, 0.35)):
            tt = t - lag
            if tt < 0:
                continue
            r = 3 + 14 * tt
            wdt = 2.2 - 1.2 * tt
            outer = pic.ellipse((18 - r - wdt, 18 - r - wdt, 18 + r + wdt, 18 + r + wdt))
            inner = pic.ellipse((18 - r, 18 - r, 18 + r, 18 + r))
            ring = np.clip(np.asarray(outer, np.float32) - np.asarray(inner, np.float32), 0, 255) / 255.0
            pic.paint(pic.grow(ring, 0.6), (20, 80, 170))
            pic.paint(ring, (150, 215, 255) if k == 0 else (240, 250, 255))
        frames.append(dither_keep(pic.indices(), 1.0 - 0.6 * t ** 2, f))
    A.save_bitmap(250, A.stack(frames))


def make():
    make_items()
    make_ring()
    make_puff()
    make_sparkle()
    make_ripples()


if __name__ == "__main__":
    make()
    A.write_rc()
