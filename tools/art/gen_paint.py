"""Paint dots, big dots, splash discs and the blank canvas.

Paint pictures hold exactly two indices, the painter's paint index and
the white key: the coverage count compares canvas pixels with the paint
indices, so any blended edge pixel would be lost paint."""
import numpy as np

import artlib as A
import palette as P

DOTS = {110: P.PINK, 116: P.BLUE, 112: P.ORANGE, 113: P.GREEN}
BIG_DOTS = {246: P.PINK, 247: P.BLUE, 248: P.ORANGE, 249: P.GREEN}
SPLASHES = {160: P.PINK, 161: P.BLUE, 162: P.ORANGE, 163: P.GREEN}


def splat(size, radius, paint, seed, wobble=0.08, droplets=0, lobes=7):
    """A disc with a wavy edge and a few loose droplets, on the white key."""
    rng = np.random.default_rng(seed)
    n = size
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float64)
    c = n / 2.0
    dx, dy = xx + 0.5 - c, yy + 0.5 - c
    ang = np.arctan2(dy, dx)
    dist = np.hypot(dx, dy)
    edge = np.ones_like(ang)
    for k in range(2, lobes + 2):
        edge += wobble / (k * 0.5) * rng.uniform(0.3, 1.0) * np.sin(k * ang + rng.uniform(0, 2 * np.pi))
    inside = dist <= radius * edge
    # small blobs sticking out of the rim make it look splashed
    for _ in range(droplets):
        a = rng.uniform(0, 2 * np.pi)
        rr = radius * rng.uniform(0.95, 1.25)
        br = radius * rng.uniform(0.06, 0.14)
        bx, by = c + rr * np.cos(a), c + rr * np.sin(a)
        inside |= np.hypot(xx + 0.5 - bx, yy + 0.5 - by) <= br
    idx = np.full((n, n), P.WHITE, dtype=np.uint8)
    idx[inside] = paint
    # keep the rim clear so the corner stays the key, and the centre painted
    idx[0, :] = idx[-1, :] = P.WHITE
    idx[:, 0] = idx[:, -1] = P.WHITE
    idx[n // 2, n // 2] = paint
    return idx


def make_dots():
    for i, (bid, paint) in enumerate(sorted(DOTS.items())):
        A.save_bitmap(bid, splat(32, 12.5, paint, 100 + bid, wobble=0.07, droplets=3))
    for bid, paint in sorted(BIG_DOTS.items()):
        A.save_bitmap(bid, splat(44, 17.5, paint, 200 + bid, wobble=0.08, droplets=4))
    for bid, paint in sorted(SPLASHES.items()):
        A.save_bitmap(bid, splat(220, 88, paint, 300 + bid, wobble=0.06, droplets=14, lobes=11))


def periodic_noise(h, w, seed, scale):
    """Smooth noise that wraps around in both directions (filtered in frequency space)."""
    rng = np.random.default_rng(seed)
    white = rng.standard_normal((h, w))
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.fftfreq(w)[None, :]
    filt = np.exp(-(fx ** 2 + fy ** 2) * (scale ** 2))
    out = np.real(np.fft.ifft2(np.fft.fft2(white) * filt))
    out -= out.mean()
    return out / (out.std() + 1e-9)


def make_canvas():
    h, w = 448, 640
    base = np.array([249, 246, 236], dtype=np.float64)
    n = 0.6 * periodic_noise(h, w, 7, 40) + 0.4 * periodic_noise(h, w, 8, 6)
    fibre = periodic_noise(h, w, 9, 1.2)
    rgb = base[None, None, :] + (n * 3.0 + fibre * 1.6)[..., None] * np.array([1.0, 1.0, 1.3])
    allowed = np.array(P.ramp("paper") + [P.NEAR_WHITE])
    idx = A.nearest(np.clip(rgb, 0, 255).round().astype(int), allowed)
    # dashed border in the outermost rows and columns
    dash = P.ramp("brown")[6]
    for i in range(w):
        if (i // 6) % 2 == 0:
            idx[0, i] = dash
            idx[h - 1, i] = dash
    for j in range(h):
        if (j // 6) % 2 == 0:
            idx[j, 0] = dash
            idx[j, w - 1] = dash
    assert not np.isin(idx, P.PAINT_INDICES).any()
    A.save_bitmap(107, idx)


def make():
    make_dots()
    make_canvas()


if __name__ == "__main__":
    make()
    A.write_rc()
