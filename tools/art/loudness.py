"""Integrated loudness after ITU-R BS.1770 (K-weighting, 400 ms blocks with 75 %
overlap, an absolute gate at -70 LUFS and a relative gate 10 LU below the
absolutely gated level), in plain numpy.

The two K-weighting filters are derived for any sample rate from the analogue
prototypes; at 48 kHz they give the published coefficients (self_check proves
it, and that a 997 Hz sine at -20 dBFS in one channel reads -23.0 LUFS)."""
import math

import numpy as np

# The analogue prototypes of the two stages: a high shelf of about +4 dB above
# 1.7 kHz (the head) and a second-order high-pass at 38 Hz (RLB weighting).
_SHELF_GAIN_DB = 3.999843853973347
_SHELF_Q = 0.7071752369554196
_SHELF_FC = 1681.974450955533
_HP_Q = 0.5003270373238773
_HP_FC = 38.13547087602444

# The coefficients BS.1770 tables for 48 kHz.
PUBLISHED_48K = (
    ((1.53512485958697, -2.69169618940638, 1.19839281085285), (1.0, -1.69065929318241, 0.73248077421585)),
    ((1.0, -2.0, 1.0), (1.0, -1.99004745483398, 0.99007225036621)),
)


def k_filter_coefficients(rate):
    """((b, a), (b, a)) of the shelf and the high-pass at the sample rate."""
    k = math.tan(math.pi * _SHELF_FC / rate)
    vh = 10 ** (_SHELF_GAIN_DB / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / _SHELF_Q + k * k
    shelf_b = ((vh + vb * k / _SHELF_Q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / _SHELF_Q + k * k) / a0)
    shelf_a = (1.0, 2 * (k * k - 1) / a0, (1 - k / _SHELF_Q + k * k) / a0)
    k = math.tan(math.pi * _HP_FC / rate)
    a0 = 1 + k / _HP_Q + k * k
    hp_b = (1.0, -2.0, 1.0)
    hp_a = (1.0, 2 * (k * k - 1) / a0, (1 - k / _HP_Q + k * k) / a0)
    return (shelf_b, shelf_a), (hp_b, hp_a)


def _biquad_impulse(b, a, n):
    h = np.zeros(n)
    x1 = x2 = y1 = y2 = 0.0
    for i in range(n):
        x0 = 1.0 if i == 0 else 0.0
        y0 = b[0] * x0 + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        h[i] = y0
        x2, x1, y2, y1 = x1, x0, y1, y0
    return h


_IMPULSES = {}


def k_impulse(rate):
    """The K-weighting's impulse response, long enough that the rest is below 1e-12:
    filtering by FFT convolution with it equals running the two biquads."""
    if rate not in _IMPULSES:
        (b1, a1), (b2, a2) = k_filter_coefficients(rate)
        n = 1 << int(math.ceil(math.log2(rate * 1.5)))
        h1 = _biquad_impulse(b1, a1, n)
        h2 = _biquad_impulse(b2, a2, n)
        h = np.fft.irfft(np.fft.rfft(h1, 2 * n) * np.fft.rfft(h2, 2 * n), 2 * n)[:n]
        assert np.max(np.abs(h[-256:])) < 1e-12, "impulse response too short"
        _IMPULSES[rate] = h
    return _IMPULSES[rate]


def k_weight(x, rate):
    """K-weighted copy of a 1-D signal (same length, causal, starting at rest)."""
    x = np.asarray(x, dtype=np.float64)
    if len(x) == 0:
        return x.copy()
    h = k_impulse(rate)
    n = len(x) + len(h) - 1
    size = 1 << int(math.ceil(math.log2(n)))
    y = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(h, size), size)
    return y[:len(x)]


def _power_to_lufs(p):
    return -0.691 + 10 * math.log10(p) if p > 0 else float("-inf")


def block_powers(channels, rate, block=0.4, step=0.1):
    """Mean square of the K-weighted channels over each gating block, summed over
    the channels (all weighted 1: left, right or mono). A signal shorter than one
    block is one block of its own length."""
    weighted = [k_weight(c, rate) for c in channels]
    n = len(weighted[0])
    size = int(round(block * rate))
    hop = int(round(step * rate))
    if n < size:
        return np.array([sum(float(np.mean(w * w)) for w in weighted)]) if n else np.array([])
    starts = range(0, n - size + 1, hop)
    sq = [np.concatenate([[0.0], np.cumsum(w * w)]) for w in weighted]
    return np.array([sum((s[i + size] - s[i]) / size for s in sq) for i in starts])


def integrated(channels, rate):
    """Integrated loudness in LUFS of a list of equally long channels."""
    p = block_powers(channels, rate)
    if len(p) == 0:
        return float("-inf")
    gated = p[p > 10 ** ((-70 + 0.691) / 10)]
    if len(gated) == 0:
        return float("-inf")
    relative = _power_to_lufs(float(np.mean(gated))) - 10
    gated = gated[gated > 10 ** ((relative + 0.691) / 10)]
    return _power_to_lufs(float(np.mean(gated)))


def momentary(channels, rate, start, length=0.4):
    """Loudness of one window starting at `start` seconds (no gating)."""
    a = int(start * rate)
    b = a + int(length * rate)
    weighted = [k_weight(c, rate)[a:b] for c in channels]
    return _power_to_lufs(sum(float(np.mean(w * w)) for w in weighted))


def self_check():
    """Raises AssertionError unless the filters and the gating behave as tabled."""
    for got, want in zip(k_filter_coefficients(48000), PUBLISHED_48K):
        for g, w in zip(got, want):
            assert np.allclose(g, w, atol=2e-8), (g, w)
    rate = 48000
    t = np.arange(rate * 10) / rate
    sine = 10 ** (-20 / 20) * np.sin(2 * np.pi * 997 * t)
    mono = integrated([sine], rate)
    assert abs(mono - (-23.01)) < 0.02, mono
    # the same sine in both channels of a stereo pair is 3 dB louder
    stereo = integrated([sine, sine], rate)
    assert abs(stereo - (-20.0)) < 0.02, stereo
    # the gates: ten seconds of tone and ten of silence read as the tone alone, and a
    # tone 20 dB down after it falls below the relative gate
    both = np.concatenate([sine, np.zeros(len(sine))])
    assert abs(integrated([both], rate) - mono) < 0.1
    quiet = np.concatenate([sine, 0.1 * sine])
    assert abs(integrated([quiet], rate) - mono) < 0.1
    # the filters at another rate: the shelf lifts 4 dB high up, the high-pass cuts the bass
    r = 22050
    for f, lo, hi in ((997, 0.5, 0.9), (8000, 3.5, 4.4), (20, -20, -9)):
        tt = np.arange(r * 4) / r
        s = np.sin(2 * np.pi * f * tt)
        y = k_weight(s, r)[r:]
        gain = 10 * math.log10(np.mean(y * y) / 0.5)
        assert lo < gain < hi, (f, gain)
    return mono, stereo


if __name__ == "__main__":
    m, s = self_check()
    print("K-weighting matches the 48 kHz table; 997 Hz sine at -20 dBFS: %.2f LUFS in one channel, "
          "%.2f in both" % (m, s))
