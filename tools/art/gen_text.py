"""Lettering: the glyph strip, the digit strips and every word picture.

All of it is bold DejaVu, filled with a vertical gradient inside a dark
outline, on the cyan key."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

import artlib as A
import palette as P

BIG = 256  # size at which glyph shapes are rendered before fitting

STYLES = {
    # fill top, fill bottom, outline, shadow
    # the font is dark on a light rim: it is read on cream plates and white fields
    "font": ((40, 60, 160), (10, 20, 80), (250, 250, 250), None),
    "blue": ((200, 236, 255), (30, 110, 230), (6, 20, 70), None),
    "tally": ((255, 120, 90), (170, 20, 30), (60, 10, 4), None),
    "status": ((255, 255, 200), (255, 200, 40), (40, 24, 0), None),
    "gold": ((255, 252, 190), (220, 150, 10), (70, 36, 0), None),
    "menu": ((255, 255, 220), (255, 190, 40), (90, 20, 60), (40, 0, 30)),
    "label": ((255, 255, 255), (170, 220, 255), (20, 30, 110), (10, 10, 50)),
    "win": ((255, 255, 200), (255, 170, 0), (140, 10, 20), (50, 0, 10)),
    "parch": ((140, 60, 20), (80, 30, 8), (255, 240, 200), None),
    "go": ((255, 255, 160), (255, 120, 0), (150, 0, 30), (50, 0, 10)),
}


def painter_style(i):
    rgb = P.PAINTER_RGB[i]
    return (A.shade(rgb, 1.6), rgb, A.shade(rgb, 0.3), (20, 10, 20))


def glyph_mask_big(ch, font_path):
    """A large mask of one character and the font's reference line positions."""
    f = ImageFont.truetype(font_path, BIG)
    im = Image.new("L", (BIG * 2, BIG * 2), 0)
    ImageDraw.Draw(im).text((BIG // 2, BIG * 3 // 2), ch, font=f, fill=255, anchor="ls")
    return im


def ref_lines(font_path, ref="0"):
    im = glyph_mask_big(ref, font_path)
    x0, y0, x1, y1 = im.getbbox()
    return y0, y1


def place_glyph(ch, fw, fh, ss, margin, font_path, ref="0", fill_height=True):
    """Mask (fh*ss, fw*ss) with the character fitted: cap height fills the frame."""
    top, bottom = ref_lines(font_path, ref)
    big = glyph_mask_big(ch, font_path)
    bb = big.getbbox()
    inner_w = (fw - 2 * margin) * ss
    inner_h = (fh - 2 * margin) * ss
    sy = inner_h / (bottom - top)
    cw = bb[2] - bb[0]
    sx = min(sy, inner_w / cw)
    out = Image.new("L", (fw * ss, fh * ss), 0)
    crop = big.crop(bb)
    nw = max(1, int(round(cw * sx)))
    nh = max(1, int(round((bb[3] - bb[1]) * sy)))
    crop = crop.resize((nw, nh), Image.LANCZOS)
    x = (fw * ss - nw) // 2
    y = int(round(margin * ss + (bb[1] - top) * sy))
    out.paste(crop, (x, y))
    return out


def styled(pic, m, style, outline, shadow=1):
    """The glyphs filled with the style's gradient inside its outline (and its drop
    shadow); returns the filled part and its gradient, for dithering."""
    top, bottom, edge, shadow_c = style
    if shadow_c is not None and shadow:
        sh = Image.new("L", m.size, 0)
        sh.paste(pic.grow(m, outline), (int(shadow * pic.ss), int(shadow * pic.ss)))
        pic.paint(sh, shadow_c)
    pic.paint(pic.grow(m, outline), edge)
    bb = m.getbbox() or (0, 0, 1, pic.H)
    pic.paint_array(m, pic.vgrad(top, bottom, bb[1] / pic.ss, bb[3] / pic.ss))
    return m, (top, bottom, bb[1] / pic.ss, bb[3] / pic.ss)


def glyph_strip(bid, chars, style, outline, font=A.FONT_BOLD, ss=4, ref="0", dither=False):
    w, h, n = A.BITMAPS[bid]
    fh = h // n
    assert len(chars) == n
    frames = []
    for ch in chars:
        pic = A.Pic(w, fh, ss)
        m = place_glyph(ch, w, fh, ss, outline, font, ref)
        fill, grad = styled(pic, m, style, outline, shadow=0)
        idx = pic.indices(dither=fill, gradient=grad) if dither else pic.indices()
        idx[0, 0] = P.CYAN  # every frame keeps the key in its corner
        frames.append(idx)
    A.save_bitmap(bid, A.stack(frames))


DIGITS = "0123456789-."


def _text_big(text, font_path):
    f = ImageFont.truetype(font_path, BIG)
    im = Image.new("L", (BIG * (len(text) + 2), BIG * 2), 0)
    ImageDraw.Draw(im).text((BIG // 2, BIG * 3 // 2), text, font=f, fill=255, anchor="ls")
    return im.crop(im.getbbox())


def text_scale(pic, text, font_path, margin, shadow=0):
    """The factor that makes the text fill the picture (minus margins)."""
    crop = _text_big(text, font_path)
    inner_w = pic.w - 2 * margin - shadow
    inner_h = pic.h - 2 * margin - shadow
    return min(inner_w * pic.ss / crop.width, inner_h * pic.ss / crop.height)


def text_mask(pic, text, font_path, margin, shadow=0, scale=None):
    """Text scaled to fill the picture (minus margins), or by the given factor; centred."""
    crop = _text_big(text, font_path)
    s = scale if scale is not None else text_scale(pic, text, font_path, margin, shadow)
    nw, nh = max(1, int(crop.width * s)), max(1, int(crop.height * s))
    crop = crop.resize((nw, nh), Image.LANCZOS)
    out = Image.new("L", (pic.W, pic.H), 0)
    x = (pic.W - int(shadow * pic.ss) - nw) // 2
    y = (pic.H - int(shadow * pic.ss) - nh) // 2
    out.paste(crop, (x, y))
    return out


def word(bid, texts, style, outline=2.0, shadow=2, font=A.FONT_BOLD, ss=4, styles=None,
         dither=False, margin=None):
    """Word pictures; the frames of one strip share one type size. margin is the
    room kept clear round the text (default: half a pixel past the outline)."""
    w, h, n = A.BITMAPS[bid]
    if isinstance(texts, str):
        texts = [texts]
    assert len(texts) == n, bid
    fh = h // n
    sts = [styles[i] if styles else STYLES[style] for i in range(n)]
    shadows = [shadow if st[3] is not None else 0 for st in sts]
    margin = outline + 0.5 if margin is None else margin
    probe = A.Pic(w, fh, ss)
    scale = min(text_scale(probe, t, font, margin, sh) for t, sh in zip(texts, shadows))
    frames = []
    for t, st, sh in zip(texts, sts, shadows):
        pic = A.Pic(w, fh, ss)
        m = text_mask(pic, t, font, margin, sh, scale=scale)
        fill, grad = styled(pic, m, st, outline, shadow=sh)
        frames.append(pic.indices(dither=fill, gradient=grad) if dither else pic.indices())
    A.save_bitmap(bid, A.stack(frames))


# The countdown's numbers and its Go! stand over the four painters at their start places,
# so they are drawn hollow: a narrow gradient rim between a dark outline and a dark inner
# line, and nothing inside, where the painters show through.
COUNTDOWN = {"top": (255, 232, 60), "bottom": (255, 112, 16), "edge": (150, 0, 30)}


def countdown_digits(bid, texts, outline=2.0, rim=3.5, inner_line=1.0, ss=4):
    w, h, n = A.BITMAPS[bid]
    fh = h // n
    probe = A.Pic(w, fh, ss)
    margin = outline + 0.5
    scale = min(text_scale(probe, t, A.FONT_BOLD, margin) for t in texts)
    frames = []
    for t in texts:
        pic = A.Pic(w, fh, ss)
        m = text_mask(pic, t, A.FONT_BOLD, margin, scale=scale)
        inside = pic.shrink(m, rim)
        pic.paint(pic.grow(m, outline), COUNTDOWN["edge"])
        band = np.clip(pic._m(m) - pic._m(inside), 0, 1)
        bb = m.getbbox()
        grad = (COUNTDOWN["top"], COUNTDOWN["bottom"], bb[1] / ss, bb[3] / ss)
        pic.paint_array(band, pic.vgrad(*grad))
        line = np.clip(pic._m(pic.grow(inside, inner_line)) - pic._m(inside), 0, 1) * pic._m(m)
        pic.paint(line, COUNTDOWN["edge"])
        # the inside is cleared again: transparent where the painters are
        hole = pic._m(inside)
        pic.a[..., 3] *= 1 - hole
        fill = np.clip(band - line, 0, 1)
        frames.append(pic.indices(dither=fill, gradient=grad))
    A.save_bitmap(bid, A.stack(frames))


def make():
    glyph_strip(106, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.", STYLES["font"], 1.2,
                font=A.FONT_CONDENSED, ref="H")
    glyph_strip(104, DIGITS, STYLES["blue"], 1.3)
    glyph_strip(143, DIGITS, STYLES["tally"], 1.8)
    glyph_strip(206, DIGITS, STYLES["status"], 1.2)
    glyph_strip(217, DIGITS, STYLES["tally"], 1.1)
    glyph_strip(234, DIGITS, STYLES["tally"], 3.0, dither=True)
    glyph_strip(244, DIGITS, STYLES["gold"], 1.4)

    word(137, "EXIT", "menu")
    word(139, "START", "menu")
    word(203, "BACK", "menu")
    word(229, "BATTLE MODE", "menu")
    word(230, "RANKING MODE", "menu")
    word(140, "WIN MATCH", "label")
    word(232, "BATTLE TYPE", "label")
    word(144, ["HUMAN", "COMPUTER", "DISABLED"], "label")
    word(231, ["SINGLE", "TEAM"], "label")
    word(141, ["PLAYER %d" % (i + 1) for i in range(4)], None,
         styles=[painter_style(i) for i in range(4)])
    word(146, ["1", "2", "3", "4"], None, outline=3, shadow=3,
         styles=[painter_style(i) for i in range(4)])
    word(148, "WINNER!", "win", outline=3, shadow=3)
    word(150, "PLAYER", "win", outline=3, shadow=3)
    word(153, "DRAW GAME", "win", outline=3, shadow=3)
    countdown_digits(155, ["Go!"], outline=2.5, rim=4.5)
    countdown_digits(156, ["1", "2", "3"])
    word(221, "GOT MAGIC ITEM!", "win", outline=3, shadow=3)
    word(245, "RANKING", "win", outline=3, shadow=3)
    word(205, ["SINGLE BATTLE", "TEAM BATTLE", "RANKING MODE"], "status", outline=1.2, shadow=0)
    # a whole pixel of room under the outline: nothing may touch the next frame
    word(214, ["SINGLE BATTLE RESULTS", "TEAM BATTLE RESULTS", "RANKING MODE RESULT"],
         "tally", outline=1.0, shadow=0, margin=2.0)
    word(226, "\u00a9 1998 KOVRIN GAMES", "label", outline=1.0, shadow=1)
    word(151, "%", "tally", outline=1.8, shadow=0)
    word(218, "%", "tally", outline=1.1, shadow=0)
    word(235, "%", "tally", outline=3.0, shadow=0, dither=True)
    word(225, "&", "win", outline=3, shadow=2)
    # the huge decimal point stands on the baseline of the 84-pixel digits
    pic = A.Pic(23, 84, 4)
    m = place_glyph(".", 23, 84, 4, 3.0, A.FONT_BOLD, "0")
    fill, grad = styled(pic, m, STYLES["tally"], 3.0, shadow=0)
    A.save_bitmap(233, pic.indices(dither=fill, gradient=grad))


if __name__ == "__main__":
    make()
    A.write_rc()
