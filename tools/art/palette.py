"""The one 256-colour palette of Daubrix.

Every bitmap carries this table; the game reads it from bitmap 102.
Fixed places: 0 black, 255 white, 254 cyan (the usual colour key),
253 an almost-white for white details inside white-keyed pictures, and
the four paint colours, which the coverage count looks up by index.
The remaining places hold ramps the art needs and a coarse colour cube
so that anything else still finds a close neighbour.
"""
import math

import numpy as np

BLACK = 0
WHITE = 255
CYAN = 254
NEAR_WHITE = 253

PINK = 192
BLUE = 23
ORANGE = 203
GREEN = 65

PAINT = {PINK: (255, 95, 170), BLUE: (42, 159, 255),
         ORANGE: (255, 191, 85), GREEN: (85, 223, 85)}
PAINT_INDICES = (PINK, BLUE, ORANGE, GREEN)

# The colour-blind palette's paints: every pair stays at least 20 CIEDE2000 apart with
# normal vision and under full deuteranopia, protanopia and tritanopia (measured by
# tools/measure/paint_vision.py). Orange is the lightest and green the darkest, so that
# lightness carries what hue cannot; blue keeps its colour.
COLOUR_BLIND_PAINT = {PINK: (210, 45, 135), BLUE: (60, 165, 255),
                      ORANGE: (255, 180, 0), GREEN: (75, 120, 30)}
# the blank canvas's mean colour, for measuring paint against paper
CANVAS_PAPER = (249, 246, 236)

# painter number -> paint index (0 pink, 1 blue, 2 orange, 3 green)
PAINTER_INDEX = (PINK, BLUE, ORANGE, GREEN)
PAINTER_RGB = tuple(PAINT[i] for i in PAINTER_INDEX)


def _ramp(stops, n):
    """n colours spread evenly along a polyline through the given stops."""
    out = []
    segs = len(stops) - 1
    for k in range(n):
        t = k / (n - 1) * segs
        s = min(int(t), segs - 1)
        f = t - s
        a, b = stops[s], stops[s + 1]
        out.append(tuple(int(round(a[c] + (b[c] - a[c]) * f)) for c in range(3)))
    return out


RAMPS = [
    ("grey", _ramp([(20, 20, 24), (128, 128, 132), (238, 238, 240)], 16)),
    ("paper", _ramp([(212, 200, 172), (240, 234, 214), (252, 250, 242)], 10)),
    ("brown", _ramp([(52, 28, 14), (140, 88, 44), (214, 170, 104), (244, 222, 170)], 14)),
    ("skin", _ramp([(120, 66, 40), (226, 160, 120), (255, 228, 204)], 8)),
    ("pink", _ramp([(70, 6, 40), (200, 40, 120), (255, 140, 196), (255, 222, 238)], 11)),
    ("blue", _ramp([(6, 24, 80), (20, 100, 200), (120, 196, 255), (214, 236, 255)], 11)),
    ("orange", _ramp([(96, 40, 0), (220, 130, 20), (255, 214, 140), (255, 242, 212)], 11)),
    ("green", _ramp([(6, 56, 16), (40, 160, 50), (150, 240, 140), (218, 255, 210)], 11)),
    ("gold", _ramp([(84, 50, 0), (200, 140, 10), (255, 214, 40), (255, 250, 190)], 10)),
    ("red", _ramp([(64, 0, 4), (200, 20, 30), (255, 90, 80), (255, 190, 180)], 10)),
    ("sky", _ramp([(60, 130, 220), (150, 205, 255), (226, 244, 255)], 7)),
    ("purple", _ramp([(36, 8, 64), (130, 60, 200), (232, 200, 255)], 8)),
    ("ice", _ramp([(120, 150, 180), (190, 218, 236), (236, 248, 255)], 6)),
    ("yellow", _ramp([(150, 130, 0), (255, 240, 60), (255, 255, 200)], 6)),
    ("teal", _ramp([(0, 70, 80), (0, 170, 170), (170, 250, 240)], 6)),
]


def _build():
    pal = [None] * 256
    pal[BLACK] = (0, 0, 0)
    pal[WHITE] = (255, 255, 255)
    pal[CYAN] = (0, 255, 255)
    pal[NEAR_WHITE] = (250, 250, 250)
    for i, rgb in PAINT.items():
        pal[i] = rgb
    free = [i for i in range(256) if pal[i] is None]
    names = {}
    colours = []
    for name, ramp in RAMPS:
        for rgb in ramp:
            colours.append((name, rgb))
    # a coarse cube fills what is left
    levels_r = (0, 85, 170, 255)
    levels_g = (0, 64, 128, 192, 255)
    levels_b = (0, 85, 170, 255)
    cube = [(r, g, b) for r in levels_r for g in levels_g for b in levels_b]
    seen = set(pal[i] for i in range(256) if pal[i] is not None)
    for rgb in cube:
        colours.append(("cube", rgb))
    for name, rgb in colours:
        if not free:
            break
        if rgb in seen:
            continue
        i = free.pop(0)
        pal[i] = rgb
        seen.add(rgb)
        names.setdefault(name, []).append(i)
    # any slot still empty gets a distinct dark grey
    g = 1
    while free:
        while (g, g, g) in seen:
            g += 1
        i = free.pop(0)
        pal[i] = (g, g, g)
        seen.add((g, g, g))
    return pal, names


PALETTE, RAMP_INDICES = _build()


PAINTER_RAMPS = ("pink", "blue", "orange", "green")


def _srgb_to_lab(rgb):
    c = np.asarray(rgb, dtype=np.float64) / 255.0
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    xyz = _M @ lin / _WHITE
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.array([116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])])


def _lab_to_srgb(lab):
    fy = (lab[0] + 16) / 116
    f = np.array([fy + lab[1] / 500, fy, fy - lab[2] / 200])
    xyz = np.where(f > 6 / 29, f ** 3, 3 * (6 / 29) ** 2 * (f - 4 / 29)) * _WHITE
    lin = np.clip(np.linalg.solve(_M, xyz), 0, 1)
    c = np.where(lin <= 0.0031308, lin * 12.92, 1.055 * lin ** (1 / 2.4) - 0.055)
    return tuple(int(round(v)) for v in np.clip(c * 255, 0, 255))


_M = np.array([[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750],
               [0.0193339, 0.1191920, 0.9503041]])
_WHITE = np.array([0.95047, 1.0, 1.08883])


def _follow(rgb, old, new):
    """A shade of a painter's ramp moved the way its paint moved: the hue turned and the
    chroma scaled as the paint's were, the lightness shifted most near the paint's own."""
    lab, lo, ln = _srgb_to_lab(rgb), _srgb_to_lab(old), _srgb_to_lab(new)
    turn = math.atan2(ln[2], ln[1]) - math.atan2(lo[2], lo[1])
    gain = math.hypot(ln[1], ln[2]) / max(1e-6, math.hypot(lo[1], lo[2]))
    a = (lab[1] * math.cos(turn) - lab[2] * math.sin(turn)) * gain
    b = (lab[1] * math.sin(turn) + lab[2] * math.cos(turn)) * gain
    near = max(0.0, 1.0 - abs(lab[0] - lo[0]) / 60.0)
    return _lab_to_srgb(np.array([lab[0] + (ln[0] - lo[0]) * near, a, b]))


def _colour_blind():
    """The colour-blind palette: the four paints replaced and the painters' ramps, which
    every brush and mark is drawn from, following them. Only those entries change."""
    pal = list(PALETTE)
    for paint, name in zip(PAINT_INDICES, PAINTER_RAMPS):
        old, new = PAINT[paint], COLOUR_BLIND_PAINT[paint]
        pal[paint] = new
        for i in RAMP_INDICES[name]:
            pal[i] = _follow(PALETTE[i], old, new)
    # the entries stay distinct, as in the game's palette
    seen = set()
    for i in range(256):
        r, g, b = pal[i]
        while (r, g, b) in seen:
            r = r + 1 if r < 255 else r - 1
        pal[i] = (r, g, b)
        seen.add(pal[i])
    return pal


COLOUR_BLIND_PALETTE = _colour_blind()


def painter_allowed(painter):
    """The palette places a brush of this painter may be drawn with: its own ramp and
    paint and the neutral and mark colours, never another painter's ramp or the cube,
    so that the colour-blind palette recolours the whole brush."""
    name = PAINTER_RAMPS[painter]
    keep = set(RAMP_INDICES[name]) | {PAINT_INDICES[painter], BLACK, WHITE, NEAR_WHITE}
    for other in ("grey", "gold", "brown", "yellow", "red"):
        keep |= set(RAMP_INDICES[other])
    return sorted(keep)


def colour_blind_header():
    """The C++ table of the entries the colour-blind palette changes."""
    lines = ["// Made by tools/art/palette.py: do not edit.",
             "// The palette entries the colour-blind palette changes: the four paints and the",
             "// painters' ramps. {index, red, green, blue}.",
             "#pragma once",
             "",
             "struct ColourBlindEntry {",
             "    unsigned char index, red, green, blue;",
             "};",
             "",
             "constexpr ColourBlindEntry ColourBlindEntries[] = {"]
    for i in range(256):
        if COLOUR_BLIND_PALETTE[i] != PALETTE[i]:
            lines.append("    {%d, %d, %d, %d}," % ((i,) + COLOUR_BLIND_PALETTE[i]))
    lines.append("};")
    return "\n".join(lines) + "\n"


def ramp(name):
    """Palette indices of a named ramp, darkest first."""
    return list(RAMP_INDICES[name])


def check():
    assert len(PALETTE) == 256
    assert len(set(PALETTE)) == 256, "palette entries must be distinct"
    for i, rgb in PAINT.items():
        assert PALETTE[i] == rgb
    assert len(set(COLOUR_BLIND_PALETTE)) == 256
    for i, rgb in COLOUR_BLIND_PAINT.items():
        assert COLOUR_BLIND_PALETTE[i] == rgb
    return True


if __name__ == "__main__":
    check()
    for name, idx in RAMP_INDICES.items():
        print(name, len(idx), idx[:3], "...")
