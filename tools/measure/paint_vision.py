#!/usr/bin/python3
"""How far apart the four paint colours look, to a player with normal colour vision
and to one with deuteranopia, protanopia or tritanopia.

Each vision is simulated by the matrices of Machado, Oliveira and Fernandes (2009) at
full severity, applied to linear RGB; the difference is CIEDE2000 between the two
colours seen that way. Prints every pair under the four visions, for the game's own
palette and for its colour-blind palette, and each paint against the blank canvas.

    tools/measure/paint_vision.py            # the table (Markdown)
    tools/measure/paint_vision.py --check 20 # also exit 1 if a colour-blind pair is closer
"""
import argparse
import itertools
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

VISIONS = ("normal", "deutan", "protan", "tritan")
CVD = {
    "normal": np.eye(3),
    "deutan": np.array([[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                        [-0.011820, 0.042940, 0.968881]]),
    "protan": np.array([[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                        [-0.003882, -0.048116, 1.051998]]),
    "tritan": np.array([[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
                        [0.004733, 0.691367, 0.303900]]),
}


def srgb_to_linear(c):
    c = np.asarray(c, dtype=np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_lab(lin):
    m = np.array([[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = lin @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                     200 * (f[..., 1] - f[..., 2])], -1)


def lab_of(rgb, vision="normal"):
    lin = srgb_to_linear(rgb) @ CVD[vision].T
    return linear_to_lab(np.clip(lin, 0, 1))


def ciede2000(lab1, lab2):
    """CIEDE2000 between two (..., 3) arrays of Lab colours (kL = kC = kH = 1)."""
    L1, a1, b1 = np.moveaxis(np.asarray(lab1, dtype=np.float64), -1, 0)
    L2, a2, b2 = np.moveaxis(np.asarray(lab2, dtype=np.float64), -1, 0)
    C1, C2 = np.hypot(a1, b1), np.hypot(a2, b2)
    Cm = (C1 + C2) / 2
    G = 0.5 * (1 - np.sqrt(Cm ** 7 / (Cm ** 7 + 25.0 ** 7)))
    a1p, a2p = (1 + G) * a1, (1 + G) * a2
    C1p, C2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dLp = L2 - L1
    dCp = C2p - C1p
    dh = h2p - h1p
    dh = np.where(dh > 180, dh - 360, np.where(dh < -180, dh + 360, dh))
    dh = np.where(C1p * C2p == 0, 0, dh)
    dHp = 2 * np.sqrt(C1p * C2p) * np.sin(np.radians(dh / 2))
    Lpm = (L1 + L2) / 2
    Cpm = (C1p + C2p) / 2
    hs = h1p + h2p
    hpm = np.where(np.abs(h1p - h2p) > 180, np.where(hs < 360, hs + 360, hs - 360), hs) / 2
    hpm = np.where(C1p * C2p == 0, hs, hpm)
    T = (1 - 0.17 * np.cos(np.radians(hpm - 30)) + 0.24 * np.cos(np.radians(2 * hpm))
         + 0.32 * np.cos(np.radians(3 * hpm + 6)) - 0.20 * np.cos(np.radians(4 * hpm - 63)))
    dtheta = 30 * np.exp(-(((hpm - 275) / 25) ** 2))
    Rc = 2 * np.sqrt(Cpm ** 7 / (Cpm ** 7 + 25.0 ** 7))
    Sl = 1 + 0.015 * (Lpm - 50) ** 2 / np.sqrt(20 + (Lpm - 50) ** 2)
    Sc = 1 + 0.045 * Cpm
    Sh = 1 + 0.015 * Cpm * T
    Rt = -np.sin(np.radians(2 * dtheta)) * Rc
    return np.sqrt((dLp / Sl) ** 2 + (dCp / Sc) ** 2 + (dHp / Sh) ** 2
                   + Rt * (dCp / Sc) * (dHp / Sh))


def delta(rgb1, rgb2, vision):
    return float(ciede2000(lab_of(np.array(rgb1, float), vision),
                           lab_of(np.array(rgb2, float), vision)))


NAMES = ("pink", "blue", "orange", "green")


def pair_table(colours):
    """{(a, b): {vision: dE}} for every pair of the four paints."""
    out = {}
    for i, j in itertools.combinations(range(4), 2):
        out[(NAMES[i], NAMES[j])] = {v: delta(colours[i], colours[j], v) for v in VISIONS}
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", type=float, default=None,
                    help="exit 1 unless every colour-blind pair is at least this far apart")
    args = ap.parse_args()
    sys.path.insert(0, os.path.join(HERE, "..", "art"))
    import palette as P  # noqa: E402
    paper = P.CANVAS_PAPER
    sets = (("game palette", [P.PAINT[i] for i in P.PAINT_INDICES]),
            ("colour-blind palette", [P.COLOUR_BLIND_PAINT[i] for i in P.PAINT_INDICES]))
    tables = [(title, cols, pair_table(cols)) for title, cols in sets]
    for title, cols, _ in tables:
        print("%s: %s" % (title, ", ".join("%s %s" % (n, c) for n, c in zip(NAMES, cols))))
    print()
    print("| pair | " + " | ".join("%s %s" % (v, t.split()[0]) for t, _, _ in tables for v in VISIONS) + " |")
    print("|---|" + "---:|" * (4 * len(tables)))
    for pair in tables[0][2]:
        cells = ["%.1f" % t[pair][v] for _, _, t in tables for v in VISIONS]
        print("| %s–%s | %s |" % (pair[0], pair[1], " | ".join(cells)))
    for i, n in enumerate(NAMES):
        cells = ["%.1f" % delta(cols[i], paper, v) for _, cols, _ in tables for v in VISIONS]
        print("| %s–paper | %s |" % (n, " | ".join(cells)))
    worst = [min(d.values()) for d in tables[1][2].values()]
    print()
    for title, _, t in tables:
        print("%s: closest pair %.1f" % (title, min(min(d.values()) for d in t.values())))
    if args.check is not None and min(worst) < args.check:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
