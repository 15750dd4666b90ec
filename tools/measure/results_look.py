#!/usr/bin/python3
"""How the results screen comes across: each winner against the sunburst behind it, the
sunburst's banding, and the shoe item against blue paint.

- winner: CIEDE2000 between the mean colour of a winner picture's opaque pixels and the
  mean colour of the sunburst under them, where the results scene draws them (every
  frame of the sunburst; the smallest is printed).
- banding: the sunburst blurred over 5 x 5 pixels (what the eye averages), then the
  largest CIEDE2000 step between points 4 pixels apart along a radius down the middle
  of a ray and one down the middle of a gap (frame 0).
- shoe: CIEDE2000 between each pixel of the shoe's body (its picture's opaque pixels,
  the dark outline and the white parts left out) and the blue paint: the median, and
  the share of the body closer than 15.

    tools/measure/results_look.py [--assets assets] [--colour-blind]

--colour-blind measures with the colour-blind palette in force.
"""
import argparse
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import paint_vision as V  # noqa: E402

# winner picture, its centre, the sunburst (a single battle's, and the teams')
WINNERS = {
    "pink": [(190, (280, 241), 186)], "blue": [(191, (360, 241), 187)],
    "orange": [(192, (340, 240), 188)], "green": [(193, (340, 240), 189)],
    "team pink & blue": [(191, (210, 241), 186), (190, (420, 241), 186)],
    "team orange & green": [(192, (420, 240), 188), (193, (230, 240), 188)],
}
SUNBURST_TOP = 240 - 304 // 2


PALETTE = None  # the palette in force, when it is not the bitmaps' own


def load(assets, bid):
    data = open(os.path.join(assets, "bitmaps", "%d.bmp" % bid), "rb").read()
    off = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w + 3) & ~3
    table = np.frombuffer(data, dtype=np.uint8, count=1024, offset=54).reshape(256, 4)[:, 2::-1]
    rows = np.frombuffer(data, dtype=np.uint8, count=stride * h, offset=off)
    if PALETTE is not None:
        table = np.array(PALETTE)
    return rows.reshape(h, stride)[::-1, :w].copy(), table.astype(np.float64)


def mean_lab(rgb):
    return V.linear_to_lab(V.srgb_to_linear(rgb).mean(0))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=os.path.join(HERE, "..", "..", "assets"))
    ap.add_argument("--colour-blind", action="store_true")
    args = ap.parse_args()
    if args.colour_blind:
        global PALETTE
        sys.path.insert(0, os.path.join(HERE, "..", "art"))
        import palette as P  # noqa: E402
        PALETTE = P.COLOUR_BLIND_PALETTE
    print("| winner | picture | ΔE to the sunburst under it (least of 4 frames) |")
    print("|---|---|---:|")
    for name, pics in WINNERS.items():
        for bid, (cx, cy), sid in pics:
            pose, table = load(args.assets, bid)
            sun, stable = load(args.assets, sid)
            h, w = pose.shape
            opaque = pose != pose[0, 0]
            x0, y0 = cx - w // 2, cy - h // 2
            worst = None
            for f in range(4):
                frame = sun[f * 304:(f + 1) * 304]
                ys, xs = np.nonzero(opaque)
                sy, sx = ys + y0 - SUNBURST_TOP, xs + x0
                inside = (sy >= 0) & (sy < 304) & (sx >= 0) & (sx < 640)
                d = float(V.ciede2000(mean_lab(table[pose[ys[inside], xs[inside]]]),
                                      mean_lab(stable[frame[sy[inside], sx[inside]]])))
                worst = d if worst is None else min(worst, d)
            print("| %s | %d | %.1f |" % (name, bid, worst))
    print()
    print("| sunburst | largest step along a radius (ΔE, 5 x 5 blur) |")
    print("|---|---:|")
    for sid in (186, 187, 188, 189):
        sun, stable = load(args.assets, sid)
        lin = V.srgb_to_linear(stable[sun[:304]])
        k = 5
        pad = np.pad(lin, ((2, 2), (2, 2), (0, 0)), mode="edge")
        blur = sum(pad[dy:dy + 304, dx:dx + 640] for dy in range(k) for dx in range(k)) / (k * k)
        worst = 0.0
        for a in (np.pi / 28, 3 * np.pi / 28):  # 14 rays: the middle of a ray, of a gap
            r = np.arange(0, 300, 4.0)
            xs = np.clip((320 + r * np.cos(a)).astype(int), 0, 639)
            ys = np.clip((152 + r * np.sin(a)).astype(int), 0, 303)
            line = V.linear_to_lab(blur[ys, xs])
            worst = max(worst, float(V.ciede2000(line[1:], line[:-1]).max()))
        print("| %d | %.1f |" % (sid, worst))
    print()
    items, table = load(args.assets, 158)
    shoe = items[44:88]
    lab = V.lab_of(table[shoe])
    body = (shoe != shoe[0, 0]) & (lab[..., 0] > 25) & (lab[..., 0] < 92)
    paint = V.lab_of(table[23])
    d = V.ciede2000(lab[body], paint[None])
    print("shoe body against blue paint: median ΔE %.1f, %.0f %% of its %d pixels closer than 15"
          % (float(np.median(d)), 100.0 * float((d < 15).mean()), int(body.sum())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
