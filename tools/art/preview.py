"""Quick look at a few bitmaps, scaled up (a developer's helper)."""
import sys

import numpy as np
from PIL import Image

import artlib as A


def show(ids, out, scale=3, bg=(90, 90, 90)):
    ims = [Image.fromarray(A.PAL[A.load_bitmap(i)].astype(np.uint8)) for i in ids]
    ims = [im.resize((im.width * scale, im.height * scale), Image.NEAREST) for im in ims]
    W = sum(im.width + 6 for im in ims)
    H = max(im.height for im in ims)
    sheet = Image.new("RGB", (W, H), bg)
    x = 0
    for im in ims:
        sheet.paste(im, (x, 0))
        x += im.width + 6
    sheet.save(out)


if __name__ == "__main__":
    show([int(a) for a in sys.argv[3:]], sys.argv[1], int(sys.argv[2]))
