"""What a player hears of the mix, from SDL disk-driver recordings (16-bit stereo).

  mix_report.py --rate 44100 --mix battle.raw [--mix other.raw]
                --tune 2=tune2.raw --tune 3=tune3.raw --tune 1=tune1.raw

For each --mix recording: samples at full scale (clipped), the sample peak and the true
peak (4x oversampling, a 48-tap-a-phase windowed-sinc interpolator as BS.1770 asks).
For each effect: its loudness as mixed (BS.1770, the mono sample on both channels, at
full effects volume) against the loudness of the music it plays over, window by window
over the whole pass of that tune, each window as long as the effect (at least 400 ms):
the worst (the loudest stretch of music) and the median margin in LU. Reads the effects
from assets/sounds; the tunes are recordings of one pass each (the sequencer probe)."""
import argparse
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))
import loudness  # noqa: E402

SOUNDS = os.path.join(HERE, "..", "..", "assets", "sounds")
# Which tune each effect is heard over (the logo's jingle plays alone).
OVER = {2: [174, 175, 178, 179, 181, 182, 183, 184, 185, 220, 222],
        3: [177, 194, 195, 196, 197, 198, 223, 224],
        1: [176, 180, 220]}


def read_raw(path):
    x = np.fromfile(path, dtype="<i2").astype(np.float64) / 32768.0
    return x.reshape(-1, 2).T


def true_peak(ch, factor=4, taps=48):
    """Peak of the signal interpolated by `factor` (a Kaiser-windowed sinc)."""
    n = factor * taps
    t = (np.arange(n) - (n - 1) / 2) / factor
    h = np.sinc(t) * np.kaiser(n, 8.0)
    peak = 0.0
    for p in range(factor):
        hp = h[p::factor]
        hp = hp * (1.0 / hp.sum()) if abs(hp.sum()) > 1e-9 else hp
        for c in ch:
            peak = max(peak, float(np.max(np.abs(np.convolve(c, hp, mode="same")))))
    return peak


def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def effect(sid, folder=SOUNDS):
    raw = open(os.path.join(folder, "%d.wav" % sid), "rb").read()
    i = raw.find(b"data")
    n = int.from_bytes(raw[i + 4:i + 8], "little")
    x = (np.frombuffer(raw[i + 8:i + 8 + n], np.uint8).astype(np.float64) - 128) / 128.0
    return x


def window_loudness(music, rate, length):
    """Ungated loudness of every window of `length` seconds, 100 ms apart."""
    weighted = [loudness.k_weight(c, rate) for c in music]
    size = max(1, int(round(length * rate)))
    hop = int(round(0.1 * rate))
    sq = sum(np.concatenate([[0.0], np.cumsum(w * w)]) for w in weighted)
    starts = np.arange(0, len(weighted[0]) - size + 1, hop)
    p = (sq[starts + size] - sq[starts]) / size
    return -0.691 + 10 * np.log10(np.maximum(p, 1e-20))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rate", type=int, default=44100)
    ap.add_argument("--mix", action="append", default=[])
    ap.add_argument("--tune", action="append", default=[])
    ap.add_argument("--sounds", default=SOUNDS, help="the effects' folder (default: assets/sounds)")
    a = ap.parse_args()
    for path in a.mix:
        ch = read_raw(path)
        full = int(np.sum(np.abs(ch) >= 32767 / 32768.0))
        print("%s: %.1f s, %d samples at full scale, sample peak %.2f dBFS, true peak %.2f dBTP, %.1f LUFS"
              % (os.path.basename(path), ch.shape[1] / a.rate, full, db(float(np.max(np.abs(ch)))),
                 db(true_peak(ch)), loudness.integrated(list(ch), a.rate)))
    for spec in a.tune:
        number, path = spec.split("=", 1)
        music = read_raw(path)
        print("tune %s: %.1f s, %.1f LUFS, true peak %.2f dBTP"
              % (number, music.shape[1] / a.rate, loudness.integrated(list(music), a.rate), db(true_peak(music))))
        for sid in OVER[int(number)]:
            e = effect(sid, a.sounds)
            length = max(0.4, len(e) / 22050.0)
            own = loudness.integrated([e, e], 22050)
            under = window_loudness(music, a.rate, length)
            print("  %d over tune %s: effect %.1f LUFS; music under it %.1f (loudest) / %.1f (median); "
                  "margin %+.1f LU worst, %+.1f median"
                  % (sid, number, own, under.max(), np.median(under), own - under.max(), own - np.median(under)))


if __name__ == "__main__":
    main()
