"""Bitmap 102: six by six pixels whose only job is to carry the palette."""
import numpy as np
import artlib as A


def make():
    # a tiny swatch of the four paint colours and black/white, never drawn
    idx = np.zeros((6, 6), dtype=np.uint8)
    idx[:3, :3] = 192
    idx[:3, 3:] = 23
    idx[3:, :3] = 203
    idx[3:, 3:] = 65
    idx[0, 0] = 0
    idx[5, 5] = 255
    A.save_bitmap(102, idx)


if __name__ == "__main__":
    make()
    A.write_rc()
