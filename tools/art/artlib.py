"""Shared drawing, quantising and file writing for the Daubrix art tools."""
import os
import re
import struct

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

import palette as P
from catalogue import BITMAPS

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.environ.get("DAUBRIX_ASSETS_OUT", os.path.join(ROOT, "assets"))
BITMAP_DIR = os.path.join(ASSETS, "bitmaps")

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_CONDENSED = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
FONT_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"

PAL = np.array(P.PALETTE, dtype=np.int32)  # 256 x 3


# ---------------------------------------------------------------- files

def bmp_bytes(idx):
    """An 8-bit bottom-up BMP file of the index array (rows top first)."""
    idx = np.asarray(idx, dtype=np.uint8)
    h, w = idx.shape
    stride = (w + 3) & ~3
    rows = np.zeros((h, stride), dtype=np.uint8)
    rows[:, :w] = idx
    pixels = rows[::-1].tobytes()
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in P.PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels),
                       2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + table + pixels


def save_bitmap(bid, idx):
    w, h, n = BITMAPS[bid]
    idx = np.asarray(idx, dtype=np.uint8)
    assert idx.shape == (h, w), (bid, idx.shape, (w, h))
    os.makedirs(BITMAP_DIR, exist_ok=True)
    with open(os.path.join(BITMAP_DIR, "%d.bmp" % bid), "wb") as f:
        f.write(bmp_bytes(idx))


def load_bitmap(bid):
    """Index array of a bitmap written earlier (for the contact sheet)."""
    with open(os.path.join(BITMAP_DIR, "%d.bmp" % bid), "rb") as f:
        data = f.read()
    off = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w + 3) & ~3
    rows = np.frombuffer(data, dtype=np.uint8, count=stride * h, offset=off)
    return rows.reshape(h, stride)[::-1, :w].copy()


def stack(frames):
    """Frames (equal arrays) into one vertical strip."""
    return np.concatenate([np.asarray(f, dtype=np.uint8) for f in frames], axis=0)


# ---------------------------------------------------------------- colour

_ALL = np.arange(256)


def nearest(rgb, allowed):
    """Nearest allowed palette index for every colour of an (..., 3) array."""
    rgb = np.asarray(rgb, dtype=np.int32)
    shape = rgb.shape[:-1]
    flat = rgb.reshape(-1, 3)
    packed = (flat[:, 0] << 16) | (flat[:, 1] << 8) | flat[:, 2]
    uniq, inv = np.unique(packed, return_inverse=True)
    u = np.stack([(uniq >> 16) & 255, (uniq >> 8) & 255, uniq & 255], axis=1)
    allowed = np.asarray(allowed)
    cand = PAL[allowed].astype(np.float32)
    wts = np.array([3.0, 4.0, 2.0], dtype=np.float32)
    out = np.empty(len(u), dtype=np.int32)
    for s in range(0, len(u), 4096):
        d = ((u[s:s + 4096, None, :].astype(np.float32) - cand[None]) ** 2 * wts).sum(-1)
        out[s:s + 4096] = allowed[np.argmin(d, axis=1)]
    return out[inv].reshape(shape).astype(np.uint8)


def allowed_except(*banned):
    ban = set(banned)
    return np.array([i for i in range(256) if i not in ban])


BAYER4 = (np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) + 0.5) / 16.0


def ramp_indices(c0, c1, y0, y1, h, w, allowed):
    """A vertical gradient from c0 at row y0 to c1 at row y1 made of the palette
    colours it passes, each pair of neighbours dithered (4 x 4 Bayer) in proportion
    to the way between them: smooth steps instead of a few broad bands."""
    allowed = np.asarray(allowed)
    c0 = np.array(c0[:3], np.float64)
    c1 = np.array(c1[:3], np.float64)
    ts = np.linspace(0, 1, 512)
    picks = nearest((c0 + (c1 - c0) * ts[:, None]).round().astype(np.int32), allowed)
    stops, where = [], []
    for i, t in zip(picks, ts):
        if stops and stops[-1] == i:
            where[-1].append(t)
        else:
            stops.append(int(i))
            where.append([t])
    centre = np.array([np.mean(v) for v in where])
    centre[0], centre[-1] = 0.0, 1.0
    rows = (np.arange(h) + 0.5 - y0) / max(1e-6, (y1 - y0))
    t = np.clip(rows, 0, 1)
    k = np.clip(np.searchsorted(centre, t, side="right") - 1, 0, len(stops) - 1)
    k1 = np.minimum(k + 1, len(stops) - 1)
    span = np.maximum(centre[k1] - centre[k], 1e-9)
    frac = np.where(k1 > k, (t - centre[k]) / span, 0.0)
    ys, xs = np.mgrid[0:h, 0:w]
    second = BAYER4[ys % 4, xs % 4] < frac[:, None]
    stops = np.array(stops)
    return np.where(second, stops[k1][:, None], stops[k][:, None]).astype(np.uint8)


def quantize(rgba, key=P.CYAN, exclude=(), threshold=128):
    """RGBA (h, w, 4) uint8 -> indices; transparent parts become the key.

    The figure never uses the key index (nor anything in exclude)."""
    rgba = np.asarray(rgba)
    allowed = allowed_except(key, *exclude)
    if key == P.WHITE:
        allowed = allowed_except(P.WHITE, P.CYAN, *exclude)
    idx = nearest(rgba[..., :3], allowed)
    idx[rgba[..., 3] < threshold] = key
    return idx


def quantize_opaque(rgb, exclude=()):
    return nearest(np.asarray(rgb)[..., :3], allowed_except(P.CYAN, *exclude))


# ---------------------------------------------------------------- drawing

def shade(rgb, f):
    """Darken (f < 1) or lighten towards white (f > 1)."""
    r = np.array(rgb, dtype=float)
    if f <= 1:
        r = r * f
    else:
        r = r + (255 - r) * (f - 1)
    return tuple(int(max(0, min(255, round(v)))) for v in r)


class Pic:
    """An RGBA picture drawn at ss times its final size, composed from masks."""

    def __init__(self, w, h, ss=4, bg=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        self.a = np.zeros((self.H, self.W, 4), dtype=np.float32)
        self.a[...] = np.array(bg, dtype=np.float32) / 255.0

    # masks ---------------------------------------------------------
    def mask(self):
        return Image.new("L", (self.W, self.H), 0)

    def s(self, v):
        return v * self.ss

    def ellipse(self, box, m=None):
        m = m or self.mask()
        x0, y0, x1, y1 = [v * self.ss for v in box]
        ImageDraw.Draw(m).ellipse((x0, y0, x1, y1), fill=255)
        return m

    def poly(self, pts, m=None):
        m = m or self.mask()
        ImageDraw.Draw(m).polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=255)
        return m

    def rect(self, box, radius=0, m=None):
        m = m or self.mask()
        x0, y0, x1, y1 = [v * self.ss for v in box]
        ImageDraw.Draw(m).rounded_rectangle((x0, y0, x1, y1), radius=radius * self.ss, fill=255)
        return m

    def line(self, pts, width, m=None):
        m = m or self.mask()
        d = ImageDraw.Draw(m)
        sp = [(x * self.ss, y * self.ss) for x, y in pts]
        d.line(sp, fill=255, width=int(round(width * self.ss)), joint="curve")
        r = width * self.ss / 2
        for x, y in sp:
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)
        return m

    def text_mask(self, text, font_path, size, xy, anchor="mm", stroke=0):
        m = self.mask()
        f = ImageFont.truetype(font_path, int(round(size * self.ss)))
        ImageDraw.Draw(m).text((xy[0] * self.ss, xy[1] * self.ss), text, font=f,
                               fill=255, anchor=anchor,
                               stroke_width=int(round(stroke * self.ss)), stroke_fill=255)
        return m

    # composition ---------------------------------------------------
    @staticmethod
    def _m(m):
        if isinstance(m, Image.Image):
            return np.asarray(m, dtype=np.float32) / 255.0
        return np.asarray(m, dtype=np.float32)

    def grow(self, m, px):
        """Mask widened by px final pixels (a round outline)."""
        k = int(round(px * self.ss)) * 2 + 1
        if k < 3:
            return m
        if not isinstance(m, Image.Image):
            m = Image.fromarray((np.clip(m, 0, 1) * 255).astype(np.uint8))
        # repeated small max filters approximate a round pen
        out = m
        step = 5
        remaining = (k - 1) // 2
        while remaining > 0:
            r = min(remaining, (step - 1) // 2)
            out = out.filter(ImageFilter.MaxFilter(2 * r + 1))
            remaining -= r
        return out

    def shrink(self, m, px):
        """Mask narrowed by px final pixels (the inside of a shape)."""
        k = int(round(px * self.ss))
        if k < 1:
            return m
        if not isinstance(m, Image.Image):
            m = Image.fromarray((np.clip(m, 0, 1) * 255).astype(np.uint8))
        out = m
        remaining = k
        while remaining > 0:
            r = min(remaining, 2)
            out = out.filter(ImageFilter.MinFilter(2 * r + 1))
            remaining -= r
        return out

    def paint(self, m, colour, alpha=1.0):
        m = self._m(m) * alpha
        c = np.array(colour[:3], dtype=np.float32) / 255.0
        a = self.a
        inv = 1 - m
        a[..., :3] = a[..., :3] * inv[..., None] + c * m[..., None]
        a[..., 3] = a[..., 3] * inv + m

    def paint_array(self, m, rgb):
        """Paint with a per-pixel colour array (H, W, 3) 0..255."""
        m = self._m(m)
        c = np.asarray(rgb, dtype=np.float32) / 255.0
        inv = 1 - m
        self.a[..., :3] = self.a[..., :3] * inv[..., None] + c * m[..., None]
        self.a[..., 3] = self.a[..., 3] * inv + m

    def vgrad(self, c0, c1, y0=0, y1=None):
        """Vertical gradient colour array from c0 at y0 to c1 at y1 (final px)."""
        y1 = self.h if y1 is None else y1
        ys = (np.arange(self.H, dtype=np.float32) / self.ss - y0) / max(1e-6, (y1 - y0))
        t = np.clip(ys, 0, 1)[:, None, None]
        c0 = np.array(c0[:3], np.float32)
        c1 = np.array(c1[:3], np.float32)
        g = c0 + (c1 - c0) * t
        return np.broadcast_to(g, (self.H, self.W, 3))

    def outlined(self, m, fill, outline, width, grad=None):
        """Fill a shape with a dark outline of the given width around it."""
        self.paint(self.grow(m, width), outline)
        if grad is not None:
            self.paint_array(m, grad)
        else:
            self.paint(m, fill)

    def image(self):
        """Down-sampled RGBA uint8 array of the final size."""
        arr = (np.clip(self.a, 0, 1) * 255 + 0.5).astype(np.uint8)
        im = Image.fromarray(arr, "RGBA")
        if self.ss != 1:
            im = im.resize((self.w, self.h), Image.BOX)
        return np.asarray(im)

    def coverage(self, m):
        """A mask (at drawing size) averaged down to final pixels, 0..1."""
        a = self._m(m)
        return a.reshape(self.h, self.ss, self.w, self.ss).mean(axis=(1, 3))

    def indices(self, key=P.CYAN, exclude=(), threshold=128, dither=None, gradient=None):
        """Palette indices. dither (a mask at drawing size) marks a part filled with
        the vertical gradient (c0, c1, y0, y1): the final pixels it covers wholly take
        the gradient's own palette steps, dithered between neighbours."""
        idx = quantize(self.image(), key=key, exclude=exclude, threshold=threshold)
        if dither is not None:
            where = (self.coverage(dither) > 0.999) & (idx != key)
            ramp = ramp_indices(*gradient, self.h, self.w, allowed_except(key, P.CYAN, *exclude))
            idx[where] = ramp[where]
        return idx

    def opaque(self, exclude=()):
        img = self.image().astype(np.float32)
        return quantize_opaque(img[..., :3], exclude=exclude)


# ---------------------------------------------------------------- resource script

def write_rc():
    """The resource script; it names only files that exist, so it can be
    written at any stage of the art."""
    from catalogue import SOUNDS
    # The names (and a bitmap's frames) the game's code knows each resource by are kept
    # from the script as it stands; a new resource needs its name written there by hand.
    rc = os.path.join(ASSETS, "daubrix.rc")
    header, names = [], {}
    if os.path.exists(rc):
        with open(rc) as f:
            for line in f:
                m = re.match(r'\s*(\d+)\s+(\w+)\s+"[^"]*"\s+(.*?)\s*$', line)
                if m:
                    names[(m.group(2), int(m.group(1)))] = m.group(3)
                elif line.startswith("//") and not names:
                    header.append(line.rstrip("\n"))
    lines = header or ["// Daubrix resources: every picture, sound and the icon the game embeds."]

    def entry(rid, kind, path):
        if (kind, rid) not in names:
            raise SystemExit("daubrix.rc: give %s %d a name (and a bitmap its frames)" % (kind, rid))
        return '%d %s "%s" %s' % (rid, kind, path, names[(kind, rid)])

    if os.path.exists(os.path.join(ASSETS, "daubrix.ico")):
        lines.append(entry(101, "ICON", "daubrix.ico"))
    for bid in sorted(BITMAPS):
        if os.path.exists(os.path.join(BITMAP_DIR, "%d.bmp" % bid)):
            lines.append(entry(bid, "BITMAP", "bitmaps/%d.bmp" % bid))
    for sid in sorted(SOUNDS):
        if os.path.exists(os.path.join(ASSETS, "sounds", "%d.wav" % sid)):
            lines.append(entry(sid, "WAVE", "sounds/%d.wav" % sid))
    with open(rc, "w") as f:
        f.write("\n".join(lines) + "\n")
