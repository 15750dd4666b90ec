"""The window icon (a brush over splashes of the four paints) as a
Windows ICO with uncompressed 32-bit entries, and PNG copies for the desktop."""
import os
import struct

from PIL import Image

import artlib as A
import palette as P
from brush import SCHEMES, draw_brush

SIZES = (16, 32, 48, 256)


def icon_image(size):
    """RGBA icon art drawn directly at the given size (small sizes get bolder shapes)."""
    ss = 4 if size <= 64 else 2
    pic = A.Pic(size, size, ss)
    u = size / 64.0
    tile = pic.rect((2 * u, 2 * u, 62 * u, 62 * u), radius=12 * u)
    pic.paint(pic.grow(tile, max(0.8, 1.5 * u)), (20, 14, 50))
    pic.paint_array(tile, pic.vgrad((120, 200, 255), (40, 90, 200), 2 * u, 62 * u))
    spots = ((17, 44, 11, 0), (46, 46, 10, 1), (44, 18, 9, 2), (18, 18, 8, 3))
    for x, y, r, i in spots:
        m = pic.ellipse(((x - r) * u, (y - r) * u, (x + r) * u, (y + r) * u))
        pic.paint(pic.grow(m, max(0.6, 0.8 * u)), (20, 14, 50))
        pic.paint(m, P.PAINTER_RGB[i])
    # the pink brush, scaled from its 38 x 40 design box
    k = 1.35 * u
    draw_brush(pic, SCHEMES["pink"], 0, ox=32 * u - 19 * k, oy=32 * u - 21 * k, k=k)
    return pic.image()


def ico_entry(rgba):
    h, w, _ = rgba.shape
    bgra = rgba[..., [2, 1, 0, 3]][::-1].tobytes()
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in rgba[::-1]:
        bits = bytearray(mask_stride)
        for x in range(w):
            if row[x, 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(bgra) + len(mask), 0, 0, 0, 0)
    return info + bgra + bytes(mask)


def make():
    images = {s: icon_image(s) for s in SIZES}
    entries = [ico_entry(images[s]) for s in SIZES]
    head = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    dirs = b""
    for s, e in zip(SIZES, entries):
        dirs += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(e), offset)
        offset += len(e)
    with open(os.path.join(A.ASSETS, "daubrix.ico"), "wb") as f:
        f.write(head + dirs + b"".join(entries))
    out = os.path.join(A.ASSETS, "icons")
    os.makedirs(out, exist_ok=True)
    for s in (48, 128, 256):
        im = Image.fromarray(images[s] if s in images else icon_image(s), "RGBA")
        # PNG files written without timestamps so they regenerate identically
        im.save(os.path.join(out, "daubrix-%d.png" % s), optimize=False)


if __name__ == "__main__":
    make()
    A.write_rc()
