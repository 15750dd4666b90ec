"""The one 256-colour palette of Daubrix.

Every bitmap carries this table; the game reads it from bitmap 102.
Fixed places: 0 black, 255 white, 254 cyan (the usual colour key),
253 an almost-white for white details inside white-keyed pictures, and
the four paint colours, which the coverage count looks up by index.
The remaining places hold ramps the art needs and a coarse colour cube
so that anything else still finds a close neighbour.
"""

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


def ramp(name):
    """Palette indices of a named ramp, darkest first."""
    return list(RAMP_INDICES[name])


def check():
    assert len(PALETTE) == 256
    assert len(set(PALETTE)) == 256, "palette entries must be distinct"
    for i, rgb in PAINT.items():
        assert PALETTE[i] == rgb
    return True


if __name__ == "__main__":
    check()
    for name, idx in RAMP_INDICES.items():
        print(name, len(idx), idx[:3], "...")
