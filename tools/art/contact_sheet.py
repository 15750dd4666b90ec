"""One PNG showing every bitmap with its id; strips are laid out frame by frame."""
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import artlib as A
from catalogue import BITMAPS

OUT = os.environ.get("DAUBRIX_SHEET_OUT",
                     os.path.join(os.path.dirname(os.path.abspath(__file__)), "contact_sheet.png"))
SHEET_W = 2400
PAD = 10


def tile(bid):
    w, h, n = BITMAPS[bid]
    rgb = A.PAL[A.load_bitmap(bid)].astype(np.uint8)
    fh = h // n
    # big pictures are shown at half size so the sheet stays reviewable
    scale = 0.5 if w * n > SHEET_W or (w >= 300 and n > 1) else 1.0
    scale = 2.0 if (w <= 24 and h <= 60) or (w <= 24 and fh <= 25) else scale
    fw = int(w * scale)
    fhs = int(fh * scale)
    per_row = max(1, min(n, (SHEET_W - 2 * PAD) // (fw + 4)))
    rows = (n + per_row - 1) // per_row
    font = ImageFont.truetype(A.FONT_BOLD, 12)
    label = "%d  %dx%d" % (bid, w, h) + ("  %d frames" % n if n > 1 else "")
    label_w = int(font.getlength(label)) + 6
    im = Image.new("RGB", (max(label_w, per_row * (fw + 4)), rows * (fhs + 4) + 16), (60, 60, 70))
    d = ImageDraw.Draw(im)
    d.text((2, 1), label, font=font, fill=(255, 255, 120))
    for i in range(n):
        fr = Image.fromarray(rgb[i * fh:(i + 1) * fh])
        if scale != 1.0:
            fr = fr.resize((fw, fhs), Image.NEAREST)
        x = (i % per_row) * (fw + 4) + 2
        y = (i // per_row) * (fhs + 4) + 18
        im.paste(fr, (x, y))
    return im


def make():
    tiles = [tile(b) for b in sorted(BITMAPS)]
    # simple shelf packing
    placed = []
    x = y = PAD
    shelf = 0
    for t in tiles:
        if x + t.width > SHEET_W - PAD:
            x = PAD
            y += shelf + PAD
            shelf = 0
        placed.append((t, x, y))
        x += t.width + PAD
        shelf = max(shelf, t.height)
    sheet = Image.new("RGB", (SHEET_W, y + shelf + PAD), (36, 36, 44))
    for t, x, y in placed:
        sheet.paste(t, (x, y))
    sheet.save(OUT, optimize=True)


if __name__ == "__main__":
    make()
