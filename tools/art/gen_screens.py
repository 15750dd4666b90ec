"""Title lettering and its shadow, the maker's logo and the results sunbursts."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import artlib as A
import palette as P
from gen_ui import star_points, text_in_box

TITLE = "DAUBRIX"


def title_letter_masks(pic):
    """One mask per letter: tall chunky capitals, each tilted and bobbing."""
    masks = []
    n = len(TITLE)
    slot = (pic.w - 16) / n
    for i, ch in enumerate(TITLE):
        f = ImageFont.truetype(A.FONT_BOLD, 400)
        im = Image.new("L", (600, 600), 0)
        ImageDraw.Draw(im).text((300, 500), ch, font=f, fill=255, anchor="ms")
        im = im.crop(im.getbbox())
        lh = 112 + (8 if i % 2 == 0 else 0)
        lw = slot * (0.62 if ch == "I" else 1.04)
        im = im.resize((int(lw * pic.ss), int(lh * pic.ss)), Image.LANCZOS)
        im = im.rotate((-7, 5, -4, 6, -6, 4, -5)[i], resample=Image.BICUBIC, expand=True)
        full = Image.new("L", (pic.W, pic.H), 0)
        cx = 8 + slot * (i + 0.5)
        cy = 70 + (-8 if i % 2 == 0 else 6)
        full.paste(im, (int(cx * pic.ss - im.width / 2), int(cy * pic.ss - im.height / 2)))
        masks.append(full)
    return masks


def make_title():
    colours = [P.PAINTER_RGB[i % 4] for i in range(len(TITLE))]
    for bid, dark in ((199, False), (204, True)):
        pic = A.Pic(374, 174, 3)
        masks = title_letter_masks(pic)
        # a swoosh of paint underneath the word
        swoosh = pic.line([(18, 150), (90, 158), (190, 152), (290, 160), (356, 150)], 13)
        union = np.maximum.reduce([np.asarray(m, np.float32) for m in masks + [swoosh]])
        union_img = Image.fromarray(union.astype(np.uint8))
        if dark:
            pic.paint(pic.grow(union_img, 5.0), (20, 10, 40))
            for m, c in zip(masks, colours):
                pic.paint(pic.grow(m, 1.0), A.shade(c, 0.22))
                pic.paint(m, A.shade(c, 0.38))
            pic.paint(swoosh, (60, 50, 90))
        else:
            pic.paint(pic.grow(union_img, 5.0), (20, 10, 40))
            pic.paint(pic.grow(swoosh, 0.01), (255, 255, 255))
            grad = np.zeros((pic.H, pic.W, 3), np.float32)
            xs = np.arange(pic.W) / pic.ss
            for k in range(4):
                grad[:, (xs >= k * 94)] = P.PAINTER_RGB[k]
            pic.paint_array(swoosh, grad)
            for i, (m, c) in enumerate(zip(masks, colours)):
                pic.paint(pic.grow(m, 2.5), (255, 255, 255))
                pic.paint(pic.grow(m, 1.2), A.shade(c, 0.3))
                bb = m.getbbox()
                pic.paint_array(m, pic.vgrad(A.shade(c, 1.55), A.shade(c, 0.85), bb[1] / pic.ss, bb[3] / pic.ss))
                # a glossy band across the top half of each letter
                band = np.asarray(m, np.float32) / 255.0
                ys = np.arange(pic.H)[:, None] / pic.ss
                top = bb[1] / pic.ss
                band = band * ((ys > top + 8) & (ys < top + 20))
                pic.paint(band, (255, 255, 255), alpha=0.45)
            for k, (x, y) in enumerate(((16, 14), (356, 24), (190, 6))):
                st = pic.poly(star_points(x, y, 9, 3.5, 4))
                pic.paint(pic.grow(st, 1.2), (20, 10, 40))
                pic.paint(st, (255, 250, 170))
        A.save_bitmap(bid, pic.indices())


def make_logo():
    pic = A.Pic(134, 149, 4, bg=(255, 255, 255, 255))
    # an emblem: a round badge holding a K painted with one brush stroke
    badge = pic.ellipse((17, 6, 117, 106))
    pic.paint(pic.grow(badge, 2.0), (20, 30, 80))
    pic.paint_array(badge, pic.vgrad((70, 150, 255), (20, 60, 170), 6, 106))
    ring = pic.ellipse((23, 12, 111, 100))
    inner = pic.ellipse((26, 15, 108, 97))
    pic.paint(np.clip(np.asarray(ring, np.float32) - np.asarray(inner, np.float32), 0, 255) / 255.0, (255, 214, 60))
    k = pic.line([(50, 30), (50, 84)], 12)
    k = pic.line([(84, 28), (56, 58), (86, 86)], 11, m=k)
    pic.paint(pic.grow(k, 2.0), (20, 30, 80))
    pic.paint_array(k, pic.vgrad((255, 255, 255), (255, 220, 120), 26, 88))
    for (x, y, r) in ((90, 92, 4), (97, 83, 2.5), (40, 90, 3)):
        pic.paint(pic.ellipse((x - r, y - r, x + r, y + r)), (255, 95, 170))
    st = pic.poly(star_points(98, 24, 9, 3.5, 4))
    pic.paint(pic.grow(st, 1.0), (20, 30, 80))
    pic.paint(st, (255, 250, 170))
    name = text_in_box(pic, "KOVRIN", (8, 112, 126, 134))
    pic.paint(pic.grow(name, 1.6), (20, 30, 80))
    pic.paint_array(name, pic.vgrad((255, 120, 150), (220, 30, 80), 112, 134))
    sub = text_in_box(pic, "GAMES", (38, 137, 96, 147))
    pic.paint(sub, (20, 30, 80))
    idx = pic.opaque()
    idx[0, 0] = P.WHITE
    A.save_bitmap(227, idx)


SUNBURSTS = {186: "pink", 187: "blue", 188: "orange", 189: "green"}


def make_sunbursts():
    """Rays in the winner's colour, darker than the winner so the figure stands apart from
    them, their shades running smoothly outwards (neighbouring palette steps dithered)
    instead of in flat rings."""
    h, w, n_rays = 304, 640, 14
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    dx, dy = xx + 0.5 - w / 2, yy + 0.5 - h / 2
    ang = np.arctan2(dy, dx)
    rad = np.hypot(dx, dy) / math.hypot(w / 2, h / 2)
    bayer = A.BAYER4[yy.astype(int) % 4, xx.astype(int) % 4]
    for bid, name in SUNBURSTS.items():
        ramp = np.array(P.ramp(name))  # dark .. light
        frames = []
        for f in range(4):
            a = ang + f * (2 * math.pi / n_rays) / 4
            phase = (a * n_rays / (2 * math.pi)) % 1.0
            ray = phase < 0.5
            # a place along the ramp: rays two steps lighter than the gaps between them,
            # both darkening towards the edges
            t = np.where(ray, 3.4, 1.8) - 1.8 * np.clip(rad, 0, 1)
            k = np.floor(t).astype(int)
            up = bayer < (t - k)
            idx = ramp[np.clip(k + up, 0, len(ramp) - 1)].astype(np.uint8)
            frames.append(idx)
        A.save_bitmap(bid, A.stack(frames))


def make():
    make_title()
    make_logo()
    make_sunbursts()


if __name__ == "__main__":
    make()
    A.write_rc()
