"""The painter brush, drawn in a 38 x 40 design box: handle up, bristles down.

The bristle tip sits at about row 37, the paint is stamped at row 34 and the
solid head fills the collision block (x 4..33, y 16..37). Above it, on the
handle, each painter wears the mark of its character, so that the four tell
apart by shape as well as by colour: pink a yellow bow, blue a cap with a visor,
orange a plain round cap, green a leaf."""
import math

import numpy as np

import artlib as A
import palette as P


def scheme(rgb, kind="paint"):
    base = tuple(rgb)
    return {
        "base": base,
        "light": A.shade(base, 1.45),
        "shine": A.shade(base, 1.75),
        "mid": A.shade(base, 0.8),
        "dark": A.shade(base, 0.55),
        "outline": A.shade(base, 0.28),
        "metal": (200, 204, 214) if kind != "ice" else (214, 230, 240),
        "metal_dark": (120, 126, 140),
        "metal_light": (244, 246, 250),
    }


SCHEMES = {
    "pink": scheme(P.PAINTER_RGB[0]),
    "blue": scheme(P.PAINTER_RGB[1]),
    "orange": scheme(P.PAINTER_RGB[2]),
    "green": scheme(P.PAINTER_RGB[3]),
    "ice": dict(scheme((150, 196, 228), "ice"), outline=(40, 70, 110)),
    "dry": dict(scheme((232, 232, 228)), outline=(90, 90, 96), mid=(206, 206, 204),
                dark=(170, 170, 172), light=(250, 250, 250), shine=(250, 250, 250)),
}

# each painter's mark, the same as its character's
MARKS = {"pink": "bow", "blue": "cap", "orange": "plain_cap", "green": "leaf"}
BOW = (255, 226, 70)
BOW_KNOT = (236, 168, 20)
LEAF = (120, 220, 90)
LEAF_RIB = (30, 110, 40)
MARK_INK = (40, 24, 10)

# per animation frame: bristle tip sway and handle bob (design pixels)
SWAY = (0.0, 2.2, 0.0, -2.2)
BOB = (0.0, -1.2, 0.0, 1.0)


def _bristle_outline(ox, oy, k, tip_dx):
    pts = []
    # left side from the ferrule down to the tip, then back up the right side
    n = 24
    for i in range(n + 1):
        t = i / n
        y = 20 + t * 17.6
        half = (12.5 + 2.5 * math.sin(min(1.0, t * 1.6) * math.pi * 0.9)) * (1 - t ** 2.6) + 0.8
        cx = 19 + tip_dx * t ** 2
        pts.append((cx - half, y))
    right = []
    for x, y in pts:
        t = (y - 20) / 17.6
        cx = 19 + tip_dx * t ** 2
        right.append((2 * cx - x, y))
    full = pts + right[::-1]
    return [(ox + x * k, oy + y * k) for x, y in full]


def draw_mark(pic, sc, mark, T, bob, k):
    """The painter's mark on the handle's top end (T maps design to picture pixels)."""
    ow = 1.0 * k
    if mark == "bow":
        # a bow tied round the handle: two wings and a knot
        wings = pic.poly([T(19, 8 + bob), T(9.5, 3.2 + bob), T(8.6, 9.0 + bob), T(10.2, 13.2 + bob)])
        wings = pic.poly([T(19, 8 + bob), T(28.5, 3.2 + bob), T(29.4, 9.0 + bob), T(27.8, 13.2 + bob)], m=wings)
        pic.paint(pic.grow(wings, ow), MARK_INK)
        pic.paint(wings, BOW)
        for sx in (-1, 1):
            fold = pic.line([T(19 + sx * 2.5, 8.2 + bob), T(19 + sx * 7.5, 7.4 + bob)], 0.7 * k)
            pic.paint(fold, BOW_KNOT)
        knot = pic.ellipse((*T(16.4, 5.6 + bob), *T(21.6, 10.8 + bob)))
        pic.paint(pic.grow(knot, ow), MARK_INK)
        pic.paint(knot, BOW_KNOT)
    elif mark == "cap":
        # a peaked cap over the knob, the visor out to the right, a white badge
        cap = pic.poly([T(12.6, 8.6 + bob), T(13.4, 3.8 + bob), T(16.5, 1.4 + bob), T(21.5, 1.4 + bob),
                        T(24.6, 3.8 + bob), T(25.4, 8.6 + bob)])
        visor = pic.poly([T(22.0, 6.4 + bob), T(33.6, 6.0 + bob), T(34.4, 8.8 + bob), T(22.4, 9.8 + bob)])
        pic.paint(pic.grow(visor, ow), sc["outline"])
        pic.paint(pic.grow(cap, ow), sc["outline"])
        pic.paint(visor, sc["dark"])
        pic.paint_array(cap, pic.vgrad(sc["light"], sc["mid"], T(0, 1.4 + bob)[1], T(0, 8.6 + bob)[1]))
        pic.paint(pic.poly([T(17.4, 4.4 + bob), T(19, 2.6 + bob), T(20.6, 4.4 + bob), T(19, 6.4 + bob)]), (255, 255, 255))
    elif mark == "plain_cap":
        # a plain round cap pulled over the knob, with a band and a button on top
        cap = pic.ellipse((*T(11.4, 1.4 + bob), *T(26.6, 15.6 + bob)))
        cut = np.asarray(pic.rect((*T(0, 0), *T(38, 9.2 + bob))), dtype=np.float32) / 255.0
        cap = np.asarray(cap, dtype=np.float32) / 255.0 * cut
        band = pic.rect((*T(11.0, 7.4 + bob), *T(27.0, 10.4 + bob)), radius=1.0 * k)
        button = pic.ellipse((*T(17.6, 0.4 + bob), *T(20.4, 3.2 + bob)))
        pic.paint(pic.grow(button, ow), sc["outline"])
        pic.paint(pic.grow(cap, ow), sc["outline"])
        pic.paint(pic.grow(band, ow), sc["outline"])
        pic.paint_array(cap, pic.vgrad(sc["shine"], sc["light"], T(0, 1.4 + bob)[1], T(0, 8.0 + bob)[1]))
        pic.paint(band, sc["dark"])
        pic.paint(button, sc["dark"])
    elif mark == "leaf":
        # a leaf sprouting from the knob, up and out to the right
        leaf = pic.poly([T(19.5, 5.0 + bob), T(23.5, 1.6 + bob), T(29.5, 0.8 + bob), T(34.0, 1.6 + bob),
                         T(30.5, 5.6 + bob), T(24.5, 7.6 + bob)])
        stalk = pic.line([T(18.6, 5.6 + bob), T(21.0, 5.0 + bob)], 1.2 * k)
        pic.paint(pic.grow(leaf, ow), MARK_INK)
        pic.paint(pic.grow(stalk, 0.6 * k), MARK_INK)
        pic.paint(leaf, LEAF)
        pic.paint(stalk, LEAF_RIB)
        pic.paint(pic.line([T(20.8, 5.0 + bob), T(26.0, 3.2 + bob), T(32.0, 2.0 + bob)], 0.6 * k), LEAF_RIB)


def draw_brush(pic, sc, frame=0, ox=0.0, oy=0.0, k=1.0, eyes="open", angle=0.0, mark=None):
    """Draw the brush onto pic; (ox, oy) is the design box's corner, k its scale;
    mark is one of MARKS' values, drawn on the handle (None: a bare handle)."""
    tip = SWAY[frame % 4]
    bob = BOB[frame % 4]
    ow = 1.1 * k

    def T(x, y):
        return (ox + x * k, oy + y * k)

    # handle with a round knob
    hx = 19
    handle = pic.poly([T(hx - 3.2, 4 + bob), T(hx + 3.2, 4 + bob), T(hx + 4.2, 15), T(hx - 4.2, 15)])
    pic.ellipse((*T(hx - 4, 0.6 + bob), *T(hx + 4, 8.2 + bob)), m=handle)
    pic.paint(pic.grow(handle, ow), sc["outline"])
    pic.paint(handle, sc["mid"])
    shine = pic.poly([T(hx - 2.4, 5 + bob), T(hx - 0.8, 5 + bob), T(hx - 1.4, 14), T(hx - 3.0, 14)])
    pic.paint(shine, sc["light"])
    pic.paint(pic.ellipse((*T(hx - 2.6, 2 + bob), *T(hx - 0.4, 4.4 + bob))), sc["shine"])
    if mark:
        draw_mark(pic, sc, mark, T, bob, k)

    # bristles
    bm = pic.poly(_bristle_outline(ox, oy, k, tip))
    pic.paint(pic.grow(bm, ow), sc["outline"])
    grad = pic.vgrad(sc["light"], sc["base"], oy + 20 * k, oy + 30 * k)
    pic.paint_array(bm, grad)
    # wet tip in the darker paint shade
    wet = np.asarray(bm, dtype=np.float32) / 255.0
    ys = np.arange(pic.H)[:, None] / pic.ss
    wet = wet * (ys > oy + 31.5 * k)
    pic.paint(wet, sc["mid"])
    # strands
    for sx in (-8.5, -4.5, 4.5, 8.5):
        x0, y0 = 19 + sx, 21.5
        x1 = 19 + sx * 0.35 + tip * 0.7
        y1 = 35.5 - abs(sx) * 0.35
        strand = pic.line([T(x0, y0), T((x0 + x1) / 2 + tip * 0.2, (y0 + y1) / 2), T(x1, y1)], 0.55 * k)
        strand = np.asarray(strand, dtype=np.float32) / 255.0 * (np.asarray(bm, dtype=np.float32) / 255.0)
        pic.paint(strand, sc["dark"], alpha=0.8)

    # ferrule (metal band) over the top of the bristles
    fm = pic.rect((*T(7.2, 13.6), *T(30.8, 21.2)), radius=1.6 * k)
    pic.paint(pic.grow(fm, ow), sc["outline"])
    pic.paint_array(fm, pic.vgrad(sc["metal_light"], sc["metal"], oy + 14 * k, oy + 21 * k))
    for yy in (16.6, 19.0):
        pic.paint(pic.rect((*T(8, yy), *T(30, yy + 0.6))), sc["metal_dark"], alpha=0.9)

    # a face on the bristles
    if eyes:
        for ex in (14.2, 23.8):
            e = pic.ellipse((*T(ex - 2.4, 22.2), *T(ex + 2.4, 28.4)))
            pic.paint(pic.grow(e, 0.5 * k), sc["outline"])
            if eyes == "closed":
                pic.paint(e, sc["light"])
                pic.paint(pic.line([T(ex - 1.9, 25.6), T(ex, 26.6), T(ex + 1.9, 25.6)], 0.8 * k), sc["outline"])
            else:
                pic.paint(e, (255, 255, 255))
                pd = pic.ellipse((*T(ex - 1.1 + tip * 0.25, 23.8), *T(ex + 1.3 + tip * 0.25, 27.6)))
                pic.paint(pd, (16, 16, 24))
                pic.paint(pic.ellipse((*T(ex - 0.6, 24.2), *T(ex + 0.3, 25.1))), (255, 255, 255))
        mouth = pic.line([T(16.8, 30.2), T(19, 31.4), T(21.2, 30.2)], 0.7 * k)
        pic.paint(mouth, sc["outline"])
