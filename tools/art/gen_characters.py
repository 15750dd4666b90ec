"""The four painter characters: full figures for the title, winner poses for
the results and head-and-shoulder portraits.

Each is a chibi painter with a paint-brush tuft for hair held by a silver
ferrule band, overalls in their colour and a trait of their own: pink has a
bow, blue a cap, orange freckles and a wide grin, green round glasses."""
import math

import numpy as np

import artlib as A
from brush import SCHEMES
from gen_ui import star_points

INK = (28, 14, 30)
GLOVE = (255, 255, 255)
SKIN = {"pink": (255, 214, 186), "blue": (246, 200, 160), "orange": (232, 172, 120), "green": (255, 222, 196)}
NAMES = ("pink", "blue", "orange", "green")


class Figure:
    def __init__(self, pic, ox, oy, s, name, ow=3.0):
        self.pic, self.ox, self.oy, self.s = pic, ox, oy, s
        self.name = name
        self.sc = SCHEMES[name]
        self.ow = ow  # outline width in final pixels

    def T(self, x, y):
        return (self.ox + x * self.s, self.oy + y * self.s)

    def part(self, m, fill, ow=None, edge=INK):
        ow = self.ow if ow is None else ow
        self.pic.paint(self.pic.grow(m, ow), edge)
        if isinstance(fill, np.ndarray):
            self.pic.paint_array(m, fill)
        else:
            self.pic.paint(m, fill)

    def ell(self, cx, cy, rx, ry):
        return self.pic.ellipse((*self.T(cx - rx, cy - ry), *self.T(cx + rx, cy + ry)))

    def poly(self, pts):
        return self.pic.poly([self.T(x, y) for x, y in pts])

    def line(self, pts, w):
        return self.pic.line([self.T(x, y) for x, y in pts], w * self.s)

    def grad(self, c0, c1, y0, y1):
        return self.pic.vgrad(c0, c1, self.oy + y0 * self.s, self.oy + y1 * self.s)

    # ------------------------------------------------------------ pieces
    def big_brush(self, x0, y0, x1, y1, width=16):
        """A giant paint brush from the handle end (x0, y0) to the bristle tip (x1, y1)."""
        sc = self.sc
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        ux, uy = dx / ln, dy / ln
        nx, ny = -uy, ux

        def at(t, off):
            return (x0 + dx * t + nx * off, y0 + dy * t + ny * off)

        handle = self.poly([at(0.0, -width * 0.35), at(0.0, width * 0.35), at(0.62, width * 0.5), at(0.62, -width * 0.5)])
        handle_knob = self.ell(*at(0.0, 0), width * 0.45, width * 0.45)
        self.part(handle_knob, sc["mid"])
        self.part(handle, (150, 96, 50))
        self.pic.paint(self.line([at(0.02, -width * 0.15), at(0.6, -width * 0.25)], width * 0.15), (210, 160, 100))
        tuft = self.poly([at(0.66, -width * 0.75), at(0.72, -width * 0.95), at(0.86, -width * 0.85),
                          at(1.0, 0), at(0.86, width * 0.85), at(0.72, width * 0.95), at(0.66, width * 0.75)])
        self.part(tuft, sc["base"])
        self.pic.paint(self.poly([at(0.9, -width * 0.35), at(1.0, 0), at(0.9, width * 0.35), at(0.82, 0)]), sc["mid"])
        for off in (-0.45, 0.0, 0.45):
            self.pic.paint(self.line([at(0.7, width * off), at(0.93, width * off * 0.5)], 0.9), sc["dark"], alpha=0.7)
        ferrule = self.poly([at(0.6, -width * 0.62), at(0.6, width * 0.62), at(0.69, width * 0.7), at(0.69, -width * 0.7)])
        self.part(ferrule, (214, 218, 228))
        self.pic.paint(self.poly([at(0.62, -width * 0.6), at(0.62, width * 0.6), at(0.635, width * 0.6), at(0.635, -width * 0.6)]), (255, 255, 255))

    def leg(self, x0, y0, x1, y1, foot_dir=1):
        self.part(self.line([(x0, y0), (x1, y1)], 15), self.sc["dark"])
        shoe = self.ell(x1 + 7 * foot_dir, y1 + 7, 17, 10)
        self.part(shoe, self.grad((255, 255, 255), (170, 170, 186), y1, y1 + 17))
        self.pic.paint(self.ell(x1 + 7 * foot_dir, y1 + 13, 15, 3), self.sc["mid"])

    def arm(self, pts, glove=True):
        self.part(self.line(pts, 13), self.sc["base"])
        if glove:
            x, y = pts[-1]
            self.part(self.ell(x, y, 11, 11), GLOVE)

    def body(self):
        sc = self.sc
        shirt = self.poly([(-36, 148), (36, 148), (44, 236), (-44, 236)])
        self.part(shirt, (255, 255, 255))
        over = self.poly([(-30, 184), (30, 184), (46, 242), (-46, 242)])
        self.part(over, self.grad(sc["base"], sc["mid"], 184, 242))
        for sx in (-1, 1):
            strap = self.poly([(sx * 20, 150), (sx * 30, 150), (sx * 30, 186), (sx * 20, 186)])
            self.part(strap, sc["base"], ow=self.ow * 0.6)
            self.part(self.ell(sx * 25, 184, 4.5, 4.5), (255, 220, 80), ow=self.ow * 0.5)
        # a paint-splat patch on the bib
        splat = self.pic.poly([self.T(x, y) for x, y in star_points(0, 210, 13, 8, 7, 0.3)])
        self.part(splat, sc["light"], ow=self.ow * 0.5)
        # stripes on the shirt sleeves region
        self.part(self.ell(0, 246, 40, 6), sc["dark"], ow=self.ow * 0.6)

    def head(self, mood="smile"):
        sc, name = self.sc, self.name
        skin = SKIN[name]
        # the hair: a paint-brush tuft rising from the band
        if name == "pink":
            tuft = [(-52, 62), (-40, 20), (-14, -2), (6, -18), (14, 4), (40, 18), (54, 62)]
        elif name == "blue":
            tuft = [(-54, 62), (-50, 24), (-30, 8), (-6, -14), (16, 0), (42, 6), (55, 62)]
        elif name == "orange":
            tuft = [(-56, 62), (-56, 18), (-34, -2), (0, -12), (34, -2), (56, 18), (56, 62)]
        else:
            tuft = [(-52, 62), (-46, 26), (-22, 6), (0, -22), (22, 6), (46, 26), (52, 62)]
        if name == "pink":
            for sx in (-1, 1):
                tail = self.poly([(sx * 50, 70), (sx * 80, 92), (sx * 86, 132), (sx * 70, 118), (sx * 54, 100)])
                self.part(tail, sc["base"])
        tm = self.poly(tuft)
        self.part(tm, self.grad(sc["light"], sc["base"], -20, 60))
        for x in (-30, -10, 12, 32):
            self.pic.paint(self.line([(x * 0.9, 56), (x * 0.6, 16)], 2.2), sc["dark"], alpha=0.55)
        self.pic.paint(self.line([(-24, 40), (-10, 10)], 4), sc["shine"], alpha=0.7)
        face = self.ell(0, 100, 52, 50)
        self.part(face, self.grad(A.shade(skin, 1.1), skin, 60, 150))
        # ears
        for sx in (-1, 1):
            self.part(self.ell(sx * 52, 104, 9, 12), skin, ow=self.ow * 0.7)
        # the ferrule band across the forehead
        band = self.poly([(-54, 52), (54, 52), (56, 72), (-56, 72)])
        self.part(band, self.grad((250, 252, 255), (170, 176, 190), 52, 72))
        for x in (-38, 0, 38):
            self.part(self.ell(x, 62, 3.2, 3.2), (140, 146, 160), ow=self.ow * 0.3)
        # face
        eye_y = 98
        for sx in (-1, 1):
            ex = sx * 20
            if mood == "joy":
                self.pic.paint(self.line([(ex - 10, eye_y + 3), (ex, eye_y - 7), (ex + 10, eye_y + 3)], 4.2), INK)
            else:
                self.part(self.ell(ex, eye_y, 10, 14), (255, 255, 255), ow=self.ow * 0.6)
                self.pic.paint(self.ell(ex + 2, eye_y + 2, 6.5, 9.5), A.shade(sc["base"], 0.5))
                self.pic.paint(self.ell(ex + 2, eye_y + 3, 3.5, 5.5), INK)
                self.pic.paint(self.ell(ex - 1, eye_y - 3, 2.6, 3.2), (255, 255, 255))
            if name == "pink":
                for k in (-1, 0, 1):
                    self.pic.paint(self.line([(ex + sx * (8 + 2 * k), eye_y - 12 + 2 * abs(k)),
                                              (ex + sx * (13 + 3 * k), eye_y - 18 + 2 * abs(k))], 2.2), INK)
        for sx in (-1, 1):
            self.pic.paint(self.ell(sx * 34, 118, 9, 5), (255, 140, 150), alpha=0.55)
        if name == "orange":
            for (x, y) in ((-38, 110), (-31, 114), (-36, 118), (38, 110), (31, 114), (36, 118)):
                self.pic.paint(self.ell(x, y, 1.7, 1.7), (170, 90, 40))
        if name == "orange" or mood == "joy":
            mouth = self.poly([(-20, 122), (20, 122), (14, 136), (0, 140), (-14, 136)])
            self.part(mouth, (150, 20, 40), ow=self.ow * 0.6)
            self.pic.paint(self.poly([(-17, 123), (17, 123), (15, 127), (-15, 127)]), (255, 255, 255))
            self.pic.paint(self.ell(0, 135, 8, 3.5), (255, 120, 130))
        else:
            self.pic.paint(self.line([(-13, 124), (-6, 130), (0, 131), (6, 130), (13, 124)], 3.2), INK)
        if name == "green":
            for sx in (-1, 1):
                rim = self.ell(sx * 20, eye_y, 17, 17)
                inner = self.ell(sx * 20, eye_y, 13.5, 13.5)
                ring = np.clip(np.asarray(rim, np.float32) - np.asarray(inner, np.float32), 0, 255) / 255.0
                self.pic.paint(ring, (40, 40, 60))
            self.pic.paint(self.line([(-4, eye_y - 2), (4, eye_y - 2)], 3), (40, 40, 60))
            self.pic.paint(self.ell(-25, eye_y - 6, 4, 3), (255, 255, 255), alpha=0.6)
        # trait accessories
        mx, my = getattr(self, "mark_shift", (0, 0))
        if name == "pink":
            for sx in (-1, 1):
                bow = self.poly([(14 + mx, 8 + my), (14 + mx + sx * 22, -6 + my), (14 + mx + sx * 24, 22 + my)])
                self.part(bow, (255, 230, 90))
            self.part(self.ell(14 + mx, 8 + my, 7, 7), (255, 200, 40))
        if name == "blue":
            cap = self.poly([(-50, 56), (-46, 20), (-20, 2), (20, 2), (46, 20), (50, 56)])
            self.part(cap, self.grad(sc["light"], sc["mid"], 0, 56))
            visor = self.poly([(10, 48), (86, 44), (92, 56), (14, 62)])
            self.part(visor, sc["dark"])
            self.part(self.ell(0, 4, 7, 5), (255, 230, 90))
            self.pic.paint(self.poly([(-14, 20), (0, 12), (14, 20), (0, 40)]), (255, 255, 255))
        if name == "green":
            leaf = self.poly([(x + mx, y + my) for x, y in ((0, -20), (12, -40), (30, -44), (22, -26))])
            self.part(leaf, (120, 220, 90))
            self.pic.paint(self.line([(2 + mx, -22 + my), (22 + mx, -38 + my)], 1.5), (30, 110, 40))

    def standing(self, pose="stand", brush=None):
        """The whole figure, its feet at design y 300."""
        mood = "joy" if pose == "cheer" else "smile"
        if brush == "side":
            self.big_brush(92, -120, 92, 300, 22)
        self.leg(-20, 236, -26, 286, -1)
        self.leg(20, 236, 26, 286, 1)
        if pose == "cheer":
            self.arm([(-34, 162), (-66, 120), (-84, 72)])
        elif pose == "wave":
            self.arm([(-34, 162), (-62, 140), (-80, 104)])
        else:
            self.arm([(-34, 162), (-52, 196), (-56, 230)])
        self.body()
        self.head(mood)
        if brush == "side":
            self.arm([(34, 162), (64, 176), (86, 168)])
            self.part(self.ell(90, 168, 11, 11), GLOVE)
        elif brush == "raised":
            self.arm([(34, 162), (66, 120), (84, 72)])
        elif pose == "cheer":
            self.arm([(34, 162), (66, 120), (84, 72)])
        else:
            self.arm([(34, 162), (56, 196), (58, 228)])


def figure_pic(w, h, name, design_box, pose, brush, ss=2, ow=3.0, extra=None,
               align="centre", mirror=False):
    """Fit the design box (x0, y0, x1, y1 in design units) into the picture,
    centred or against one side; mirror turns the figure round."""
    x0, y0, x1, y1 = design_box
    s = min(w / (x1 - x0), h / (y1 - y0))
    pic = A.Pic(w, h, ss)
    side = {"centre": 0.5, "left": 0.0, "right": 1.0}[align]
    if mirror:
        side = 1.0 - side
    ox = (w - (x1 - x0) * s) * side - x0 * s
    oy = h - (y1 - y0) * s - y0 * s
    fig = Figure(pic, ox, oy, s, name, ow)
    if extra:
        extra(fig, "back")
    fig.standing(pose, brush)
    if extra:
        extra(fig, "front")
    if mirror:
        pic.a = pic.a[:, ::-1].copy()
    return pic


def make_full_figures():
    # The short orange and green figures stand either side of the title menu,
    # so they keep to the outer edge of their pictures and wave outwards.
    specs = {
        166: ("pink", (-92, -124, 118, 308), "wave", "side", "centre", False),
        167: ("blue", (-96, -124, 120, 308), "wave", "side", "centre", False),
        168: ("orange", (-96, -48, 76, 306), "wave", None, "right", True),
        169: ("green", (-96, -48, 76, 306), "wave", None, "left", False),
    }
    for bid, (name, box, pose, brush, align, mirror) in specs.items():
        w, h, _ = A.BITMAPS[bid]
        pic = figure_pic(w, h, name, box, pose, brush, align=align, mirror=mirror)
        A.save_bitmap(bid, pic.indices())


def winner_extra(fig, layer):
    if layer == "back":
        # the big brush swung up high behind the head; the narrower pictures of orange
        # and green hold it a little steeper, so that all of it stays in the picture
        if fig.name in ("pink", "blue"):
            fig.big_brush(-40, 250, 190, -60, 24)
        else:
            fig.big_brush(-34, 250, 128, -44, 22)
        for k, (x, y, r) in enumerate(((-120, 10, 16), (150, 120, 12), (-140, 180, 10), (120, -30, 14))):
            st = fig.pic.poly([fig.T(px, py) for px, py in star_points(x, y, r, r * 0.4, 4)])
            fig.part(st, (255, 250, 160), ow=fig.ow * 0.6)
    else:
        # paint splashes flying around
        for k, (x, y, r) in enumerate(((-110, 90, 9), (130, 40, 7), (110, 220, 8), (-120, 250, 6))):
            fig.part(fig.ell(x, y, r, r), fig.sc["base"], ow=fig.ow * 0.6)


def make_winner_poses():
    specs = {
        190: ("pink", (-200, -70, 200, 306)),
        191: ("blue", (-180, -70, 180, 306)),
        192: ("orange", (-150, -60, 150, 306)),
        193: ("green", (-150, -60, 150, 306)),
    }
    for bid, (name, box) in specs.items():
        w, h, _ = A.BITMAPS[bid]
        pic = figure_pic(w, h, name, box, "cheer", None, extra=winner_extra)
        A.save_bitmap(bid, pic.indices())


def make_portraits():
    frames = []
    for i, name in enumerate(NAMES):
        sc = SCHEMES[name]
        pic = A.Pic(120, 120, 2)
        # a sunray backdrop in the painter's colour
        yy, xx = np.mgrid[0:pic.H, 0:pic.W] / pic.ss
        ang = np.arctan2(yy - 70, xx - 60)
        rays = ((ang * 12 / (2 * math.pi)) % 1.0) < 0.5
        bg = np.where(rays[..., None], np.array(sc["light"], np.float32), np.array(sc["shine"], np.float32))
        pic.paint_array(np.ones((pic.H, pic.W), np.float32), bg)
        fig = Figure(pic, 60, 16, 0.56, name, 2.0)
        # the setup screen puts the key badges in the portrait's top-right corner: the
        # bow and the leaf, which sit on that side of the head, move over to the left
        fig.mark_shift = {"pink": (-48, 0), "green": (-46, 34)}.get(name, (0, 0))
        fig.body()
        fig.arm([(-34, 162), (-52, 196), (-56, 230)], glove=False)
        fig.arm([(34, 162), (56, 196), (58, 228)], glove=False)
        fig.head("smile")
        # a frame in the dark shade
        edge = np.zeros((pic.H, pic.W), np.float32)
        edge[:2 * pic.ss, :] = edge[-2 * pic.ss:, :] = 1
        edge[:, :2 * pic.ss] = edge[:, -2 * pic.ss:] = 1
        pic.paint(edge, sc["outline"])
        frames.append(pic.opaque())
    A.save_bitmap(211, A.stack(frames))


def make():
    make_full_figures()
    make_winner_poses()
    make_portraits()


if __name__ == "__main__":
    make()
    A.write_rc()
