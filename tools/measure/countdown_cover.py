#!/usr/bin/python3
"""How much of each painter the countdown's 3, 2, 1 and Go! hide, from headless shots.

Runs daubrix-headless into a single battle of four computer painters (seed 5), takes a
shot of the last frame of the opening wipe (the wipe fully open, nothing over the
painters) and of every countdown frame, and counts, for each painter, the pixels of its
body (the opaque pixels of its body picture, where the trace puts it) that differ from
the open frame. The painters stand still through the countdown, so every difference is
the number or the word drawn over them.

    tools/measure/countdown_cover.py [--headless build/daubrix-headless]
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BODIES = (("pink", 109), ("blue", 114), ("orange", 115), ("green", 111))
# from the setup screen to a single battle of four computer painters
SCRIPT = """250 tap RETURN
320 tap UP
325 tap UP
330 tap UP
335 tap UP
340 tap RETURN
345 tap DOWN
350 tap DOWN
355 tap DOWN
360 tap DOWN
365 tap RETURN
"""


def body_mask(bid):
    data = open(os.path.join(ROOT, "assets", "bitmaps", "%d.bmp" % bid), "rb").read()
    off = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w + 3) & ~3
    rows = np.frombuffer(data, dtype=np.uint8, count=stride * h, offset=off)
    idx = rows.reshape(h, stride)[::-1, :w]
    frame = idx[:40]
    return frame != idx[0, 0]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--headless", default=os.path.join(ROOT, "build", "daubrix-headless"))
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "in.txt")
        with open(script, "w") as f:
            f.write(SCRIPT)
        # a first run finds the countdown's frames in the trace
        data = os.path.join(tmp, "data")
        os.mkdir(data)
        out = subprocess.run([args.headless, "--seed", "5", "--frames", "520", "--input", script,
                              "--data-dir", data, "--trace"], capture_output=True, text=True,
                             check=True).stdout
        lines = [json.loads(l) for l in out.splitlines() if l.startswith("{")]
        count = [l for l in lines if l.get("match", {}).get("phase") == 3]
        # a trace line tells the phase after its frame: the first line in the countdown
        # was drawn as the opening's last frame, the wipe fully open, and the next 80 are
        # the countdown's (the last of them the line where play has begun)
        first = count[0]["frame"]
        frames = list(range(first, first + 81))
        shots = []
        for fr in frames:
            shots += ["--shot", "%d:%s" % (fr, os.path.join(tmp, "%d.png" % fr))]
        data2 = os.path.join(tmp, "data2")
        os.mkdir(data2)
        subprocess.run([args.headless, "--seed", "5", "--frames", str(frames[-1] + 1), "--input",
                        script, "--data-dir", data2] + shots, capture_output=True, check=True)
        painters = count[0]["match"]["painters"]
        masks = [body_mask(bid) for _, bid in BODIES]
        base = np.asarray(Image.open(os.path.join(tmp, "%d.png" % frames[0])).convert("RGB")).astype(int)
        by_pic = {}
        for fr in frames[1:]:
            drawn = fr - first - 1  # the countdown's counter when the frame was drawn
            pic = "3" if drawn < 20 else "2" if drawn < 40 else "1" if drawn < 60 else "Go!"
            shot = np.asarray(Image.open(os.path.join(tmp, "%d.png" % fr)).convert("RGB")).astype(int)
            for (name, _), m, p in zip(BODIES, masks, painters):
                x, y = p["x"], p["y"]
                diff = np.any(shot[y:y + 40, x:x + 38] != base[y:y + 40, x:x + 38], axis=-1)
                share = float((diff & m).sum()) / m.sum()
                key = (pic, name)
                by_pic[key] = max(by_pic.get(key, 0.0), share)
    print("frames %d-%d, the most of each body hidden in any frame of each picture (frame %d,"
          " the wipe fully open, is the reference)" % (frames[1], frames[-1], frames[0]))
    print("| picture | " + " | ".join(n for n, _ in BODIES) + " |")
    print("|---|" + "---:|" * 4)
    for pic in ("3", "2", "1", "Go!"):
        if (pic, "pink") in by_pic:
            print("| %s | %s |" % (pic, " | ".join("%.0f %%" % (100 * by_pic[(pic, n)]) for n, _ in BODIES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
