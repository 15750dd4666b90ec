#!/usr/bin/env python3
"""What the player hears and sees, measured: each tune's and effect's loudness,
peak and clipped samples, and how far apart the four painters look.

    tools/measure/asset_report.py [--assets DIR] [--via cli|probe] [--build DIR]
                                  [--json OUT] [--compare OLD.json] [--only tunes,effects,pictures]

Tunes are rendered as the game plays them: FluidSynth at 44100 Hz stereo with the
synthesiser gain SDL_mixer sets at full music volume (1.2), with every General MIDI
soundfont Debian installs (TimGM6mb, and FluidR3 where fluid-soundfont-gm is there).
`--via cli` runs the `fluidsynth` program with those settings; `--via probe` plays each
tune through the game's own SDL sequencer (tools/measure/sequencer_probe.cpp, built
against BUILD_DIR) into SDL's disk audio driver. Effects are read from the committed
WAVE files and measured as mono signals (the game plays them on both channels, which
adds 3.0 LU; "in game" figures add it).

Loudness is integrated BS.1770 loudness (tools/art/loudness.py); a sound shorter
than one 400 ms block is measured over its own length. With --json the figures are
saved; --compare prints them beside an earlier run's.

Needs Debian's python3-numpy, fluidsynth and timgm6mb-soundfont (fluid-soundfont-gm
for the second soundfont)."""
import argparse
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))

import loudness as L  # noqa: E402

SOUNDFONTS = (("TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2"),
              ("FluidR3", "/usr/share/sounds/sf2/FluidR3_GM.sf2"))
MIX_RATE = 44100
MUSIC_GAIN = 1.2  # SDL_mixer's FluidSynth gain at MIX_MAX_VOLUME
EFFECT_RATE = 22050
TUNES = ("Music01", "Music02", "Music03")
EFFECT_NAMES = {
    174: "item appears", 175: "Go!", 176: "confirm", 177: "results fanfare", 178: "bonk",
    179: "tally slides in", 180: "menu tick", 181: "count 1", 182: "count 3", 183: "count 2",
    184: "trophy", 185: "puff", 194: "voice green", 195: "voice blue", 196: "voice orange",
    197: "voice pink", 198: "results hit", 220: "reveal", 222: "pickup", 223: "voice pink+blue",
    224: "voice orange+green", 228: "logo jingle",
}
VOICES = (194, 195, 196, 197, 223, 224)
# When the results play their sounds, in seconds after Music03 starts (40 ms frames:
# 20 frames of opening, then 10, 45 and 80 frames into the scene).
RESULTS_CUES = {198: 1.24, "voice": 2.64, 177: 4.04}


# ------------------------------------------------------------------ MIDI

def _read_vlq(data, p):
    """A MIDI variable-length number at p: (its value, the position after it)."""
    value = 0
    while True:
        b = data[p]
        p += 1
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, p


def read_midi(path):
    """Notes (start s, end s, channel, pitch, velocity, track name) and the end of the
    longest track in seconds; tempo changes are honoured."""
    data = open(path, "rb").read()
    assert data[:4] == b"MThd"
    ntracks, division = struct.unpack(">HH", data[10:14])
    pos = 8 + struct.unpack(">I", data[4:8])[0]
    events = []  # (tick, kind, payload, track)
    names = {}
    for tr in range(ntracks):
        assert data[pos:pos + 4] == b"MTrk"
        size = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        p, end = pos + 8, pos + 8 + size
        tick = 0
        status = 0
        name = "track %d" % tr
        while p < end:
            delta, p = _read_vlq(data, p)
            tick += delta
            b = data[p]
            if b == 0xFF:
                kind, p = data[p + 1], p + 2
                ln, p = _read_vlq(data, p)
                body = data[p:p + ln]
                p += ln
                if kind == 0x03:
                    name = body.decode("latin-1")
                elif kind == 0x51:
                    events.append((tick, "tempo", int.from_bytes(body, "big"), tr))
                elif kind == 0x2F:
                    events.append((tick, "end", 0, tr))
                continue
            if b in (0xF0, 0xF7):
                ln = data[p + 1]
                p += 2 + ln
                continue
            if b & 0x80:
                status = b
                p += 1
            hi = status & 0xF0
            n = 1 if hi in (0xC0, 0xD0) else 2
            args = data[p:p + n]
            p += n
            events.append((tick, "midi", (status, *args), tr))
        names[tr] = name
        pos = end
    tempos = sorted((t, v) for t, k, v, _ in events if k == "tempo") or [(0, 500000)]

    def seconds(tick):
        s, last_t, last_v = 0.0, 0, 500000
        for t, v in tempos:
            if t > tick:
                break
            s += (t - last_t) * last_v / 1e6 / division
            last_t, last_v = t, v
        return s + (tick - last_t) * last_v / 1e6 / division

    held = {}
    notes = []
    for tick, kind, v, tr in sorted(events, key=lambda e: (e[0], 0 if e[1] == "midi" and (e[2][0] & 0xF0) == 0x80 else 1)):
        if kind != "midi":
            continue
        name = names[tr]
        status, *args = v
        ch, hi = status & 0x0F, status & 0xF0
        if hi == 0x90 and args[1] > 0:
            held[(ch, args[0])] = (tick, args[1], name)
        elif hi in (0x80, 0x90):
            if (ch, args[0]) in held:
                t0, vel, nm = held.pop((ch, args[0]))
                notes.append((seconds(t0), seconds(tick), ch, args[0], vel, nm, t0, tick))
    length = seconds(max(t for t, k, _, _ in events if k == "end"))
    return notes, length, division


MAJOR = (0, 2, 4, 5, 7, 9, 11)
PITCH_NAMES = ("C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B")


def harmony_report(path):
    """The major key that fits the tune best, each track's notes outside it, and how
    often the lead (channel 0) sounds a semitone against a note held by another part."""
    notes, length, division = read_midi(path)
    pitched = [n for n in notes if n[2] != 9]
    weight = np.zeros(12)
    for s, e, ch, p, v, nm, _, _ in pitched:
        weight[p % 12] += e - s
    key = max(range(12), key=lambda k: sum(weight[(k + d) % 12] for d in MAJOR))
    scale = {(key + d) % 12 for d in MAJOR}
    tracks = {}
    for s, e, ch, p, v, nm, _, _ in pitched:
        t = tracks.setdefault(nm, [0, 0])
        t[0] += 1
        t[1] += (p % 12) not in scale
    lead = [n for n in pitched if n[2] == 0]
    others = [n for n in pitched if n[2] != 0]
    clashes = 0
    for s, e, ch, p, v, nm, _, _ in lead:
        if any(o[0] <= s + 1e-6 < o[1] and (o[3] - p) % 12 in (1, 11) for o in others):
            clashes += 1
    # bars of the lead that come back (the same notes, possibly transposed)
    bar_ticks = 4 * division
    bars = {}
    for s, e, ch, p, v, nm, t0, t1 in lead:
        bars.setdefault(t0 // bar_ticks, []).append((t0 % bar_ticks, t1 - t0, p))
    shapes = []
    for b in sorted(bars):
        ns = sorted(bars[b])
        shapes.append(tuple((t, l, p - ns[0][2]) for t, l, p in ns))
    recurring = sum(1 for s in shapes if shapes.count(s) > 1)
    # how the loop ends: the bass's last note against the key
    bass = sorted((n for n in pitched if n[2] == 3), key=lambda n: n[0])
    last_bass = PITCH_NAMES[bass[-1][3] % 12] if bass else "-"
    return {
        "key": PITCH_NAMES[key] + " major",
        "outside": {nm: t[1] for nm, t in tracks.items()},
        "notes": {nm: t[0] for nm, t in tracks.items()},
        "lead_notes": len(lead),
        "lead_semitone_clashes": clashes,
        "lead_bars": len(shapes),
        "lead_bars_recurring": recurring,
        "last_bass": last_bass,
        "length_s": length,
    }


def _vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def solo_midi(path, channel, out):
    """A copy of a standard MIDI file in which only one channel plays notes."""
    data = open(path, "rb").read()
    ntracks = struct.unpack(">H", data[10:12])[0]
    pos = 8 + struct.unpack(">I", data[4:8])[0]
    chunks = [data[:pos]]
    for _ in range(ntracks):
        size = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        p, end = pos + 8, pos + 8 + size
        body = bytearray()
        carried = 0
        status = 0
        while p < end:
            delta, p = _read_vlq(data, p)
            start = p
            b = data[p]
            if b == 0xFF:
                p += 2
                ln, p = _read_vlq(data, p)
                p += ln
                keep, raw = True, data[start:p]
            elif b in (0xF0, 0xF7):
                p += 2 + data[p + 1]
                keep, raw = True, data[start:p]
            else:
                if b & 0x80:
                    status = b
                    p += 1
                n = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                args = data[p:p + n]
                p += n
                raw = bytes([status]) + args
                keep = not (status & 0xF0 in (0x80, 0x90) and status & 0x0F != channel)
            if keep:
                body += _vlq(delta + carried) + raw
                carried = 0
            else:
                carried += delta
        chunks.append(b"MTrk" + struct.pack(">I", len(body)) + bytes(body))
        pos = end
    with open(out, "wb") as f:
        f.write(b"".join(chunks))


# ------------------------------------------------------------------ rendering

def render_cli(mid, font, out):
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", str(MUSIC_GAIN), "-r", str(MIX_RATE),
                    "-o", "synth.sample-rate=%d" % MIX_RATE, "-F", out, "-T", "raw", "-O", "s16",
                    font, mid], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Probe:
    def __init__(self, build, work):
        self.exe = os.path.join(work, "probe")
        cflags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2", "SDL2_mixer"],
                                check=True, capture_output=True, text=True).stdout.split()
        subprocess.run(["g++", "-std=c++17", "-O1", "-I" + ROOT, os.path.join(HERE, "sequencer_probe.cpp"),
                        "-o", self.exe, os.path.join(build, "libplatform_sdl.a"),
                        os.path.join(build, "libplatform.a")] + cflags, check=True)

    def render(self, mid, font, out):
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out, SDL_DISKAUDIODELAY="0",
                   SDL_SOUNDFONTS=font)
        subprocess.run([self.exe, mid, "1"], check=True, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def read_s16_stereo(path):
    x = np.fromfile(path, dtype="<i2").astype(np.float64)
    x = x[:len(x) // 2 * 2].reshape(-1, 2)
    return x


def tune_figures(raw, length_s):
    """Loudness, peak and clipped samples of one pass (the tune's own length plus
    two seconds of ringing), and how much of it cancels in mono."""
    x = read_s16_stereo(raw)
    # a pass starts at the first sound; the probe's file has silence before and after
    loud = np.nonzero(np.abs(x).max(axis=1) > 16)[0]
    start = loud[0] if len(loud) else 0
    x = x[start:start + int((length_s + 2.0) * MIX_RATE)]
    clipped = int(np.sum((x >= 32767) | (x <= -32768)))
    f = x / 32768.0
    lufs = L.integrated([f[:, 0], f[:, 1]], MIX_RATE)
    mono = 0.5 * (f[:, 0] + f[:, 1])
    mono_lufs = L.integrated([mono, mono], MIX_RATE)
    peak = 20 * math.log10(max(1e-9, float(np.max(np.abs(f)))))
    return {"lufs": lufs, "peak_dbfs": peak, "clipped": clipped, "mono_loss": lufs - mono_lufs,
            "signal": f}


def results_mix(assets, music, voice=197):
    """The results scene's first 16 seconds as the mixer adds them: the tune, the
    hit, a winner's voice and the fanfare at their moments, each effect on both
    channels at full volume. Clipped samples of the sum, and its loudness."""
    n = int(16 * MIX_RATE)
    mix = np.zeros((n, 2))
    m = music[:n]
    mix[:len(m)] += m
    for sid, at in ((198, RESULTS_CUES[198]), (voice, RESULTS_CUES["voice"]), (177, RESULTS_CUES[177])):
        x = (read_effect(os.path.join(assets, "sounds", "%d.wav" % sid)).astype(np.float64) - 128) / 128.0
        up = np.repeat(x, MIX_RATE // EFFECT_RATE)
        a = int(at * MIX_RATE)
        b = min(n, a + len(up))
        mix[a:b] += up[:b - a, None]
    return {"clipped": int(np.sum(np.abs(mix) >= 1.0)),
            "lufs": L.integrated([mix[:, 0], mix[:, 1]], MIX_RATE),
            "peak_dbfs": 20 * math.log10(float(np.max(np.abs(mix))))}


def measure_tunes(assets, via, build, parts=False):
    out = {}
    work = tempfile.mkdtemp(prefix="asset_report_")
    try:
        probe = Probe(build, work) if via == "probe" else None
        for font_name, font in SOUNDFONTS:
            if not os.path.exists(font):
                print("(no %s soundfont at %s: skipped)" % (font_name, font), file=sys.stderr)
                continue
            for tune in TUNES:
                mid = os.path.join(assets, "music", tune + ".mid")
                raw = os.path.join(work, "%s_%s.raw" % (tune, font_name))
                (probe.render if probe else render_cli)(mid, font, raw)
                h = harmony_report(mid)
                fig = tune_figures(raw, h["length_s"])
                sig = fig.pop("signal")
                if tune == "Music03":
                    # how loud the tune is under the results' cues
                    fig["under_voice"] = L.momentary([sig[:, 0], sig[:, 1]], MIX_RATE, RESULTS_CUES["voice"], 1.0)
                    a, b = int(4.04 * MIX_RATE), int(15.17 * MIX_RATE)
                    fig["under_fanfare"] = L.integrated([sig[a:b, 0], sig[a:b, 1]], MIX_RATE)
                    fig["after_fanfare"] = L.integrated([sig[b:, 0], sig[b:, 1]], MIX_RATE)
                    fig["results_mix"] = results_mix(assets, sig)
                out["%s/%s" % (tune, font_name)] = fig
                os.remove(raw)
                if parts:
                    notes, _, _ = read_midi(mid)
                    for ch in sorted({n[2] for n in notes}):
                        solo = os.path.join(work, "solo.mid")
                        solo_midi(mid, ch, solo)
                        (probe.render if probe else render_cli)(solo, font, raw)
                        pf = tune_figures(raw, h["length_s"])
                        pf.pop("signal")
                        name = next(n[5] for n in notes if n[2] == ch)
                        out["%s/%s" % (tune, font_name)].setdefault("parts", {})[name] = pf
                        os.remove(raw)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return out


# ------------------------------------------------------------------ effects

def read_effect(path):
    with wave.open(path) as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8)
    return data


def envelope_db(x, rate, win=0.01):
    """RMS level in dB of consecutive windows, relative to the loudest window."""
    n = max(1, int(win * rate))
    k = len(x) // n
    if k == 0:
        return np.array([0.0])
    r = np.sqrt(np.mean(x[:k * n].reshape(k, n) ** 2, axis=1)) + 1e-9
    return 20 * np.log10(r / r.max())


def fundamental(x, rate, start=0.01, length=0.12):
    a = int(start * rate)
    seg = x[a:a + int(length * rate)]
    seg = seg * np.hanning(len(seg))
    power = np.abs(np.fft.rfft(seg, 1 << 16))
    freqs = np.fft.rfftfreq(1 << 16, 1 / rate)
    band = (freqs > 150) & (freqs < 3000)
    return float(freqs[band][np.argmax(power[band])])


def effect_figures(sid, data):
    x = (data.astype(np.float64) - 128) / 128.0
    env = envelope_db(x, EFFECT_RATE)
    peak_at = int(np.argmax(env))
    fig = {
        "seconds": len(x) / EFFECT_RATE,
        "lufs": L.integrated([x], EFFECT_RATE),
        "peak_dbfs": 20 * math.log10(max(1e-9, float(np.max(np.abs(x))))),
        "clipped": int(np.sum((data <= 1) | (data >= 255))),
        # how far the sound has died away at its end (the last 20 ms), against its peak
        "end_db": float(np.max(env[-2:])) if len(env) > 2 else 0.0,
    }
    # decay: dB below the peak 150 ms after the peak window
    k = peak_at + 15
    fig["at_150ms_db"] = float(env[k]) if k < len(env) else float(env[-1])
    power = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(len(x), 1 / EFFECT_RATE)
    fig["below_250hz"] = float(power[freqs < 250].sum() / max(1e-12, power.sum()))
    fig["centroid_hz"] = float((power * freqs).sum() / max(1e-12, power.sum()))
    if sid in (175, 181, 182, 183):
        fig["pitch_hz"] = fundamental(x, EFFECT_RATE)
    if sid == 185:
        # a blast restarts the puff every 4 frames (160 ms), cutting the one before
        # off: 2.6 seconds of that
        piece = x[:int(0.16 * EFFECT_RATE)]
        row = np.tile(piece, int(math.ceil(2.6 / 0.16)))[:int(2.6 * EFFECT_RATE)]
        fig["blast_lufs"] = L.integrated([row], EFFECT_RATE)
    return fig


def measure_effects(assets):
    from catalogue import SOUNDS
    out = {}
    for sid in sorted(SOUNDS):
        out[str(sid)] = effect_figures(sid, read_effect(os.path.join(assets, "sounds", "%d.wav" % sid)))
    return out


# ------------------------------------------------------------------ pictures

def load_bitmap(assets, bid):
    data = open(os.path.join(assets, "bitmaps", "%d.bmp" % bid), "rb").read()
    off = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w + 3) & ~3
    table = np.frombuffer(data, dtype=np.uint8, count=1024, offset=54).reshape(256, 4)[:, 2::-1]
    rows = np.frombuffer(data, dtype=np.uint8, count=stride * h, offset=off)
    return rows.reshape(h, stride)[::-1, :w].copy(), table.astype(np.float64)


def srgb_to_linear(c):
    c = np.asarray(c, dtype=np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_lab(lin):
    m = np.array([[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = lin @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


# Machado, Oliveira and Fernandes (2009), full severity, on linear RGB.
CVD = {
    "normal": np.eye(3),
    "deutan": np.array([[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                        [-0.011820, 0.042940, 0.968881]]),
    "protan": np.array([[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                        [-0.003882, -0.048116, 1.051998]]),
}


def lab_of(rgb, vision):
    lin = srgb_to_linear(rgb) @ CVD[vision].T
    return linear_to_lab(np.clip(lin, 0, 1))


def relative_luminance(rgb):
    lin = srgb_to_linear(rgb)
    return lin @ np.array([0.2126, 0.7152, 0.0722])


def contrast(l1, l2):
    hi, lo = np.maximum(l1, l2), np.minimum(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


PAINTERS = (("pink", 109, 126), ("blue", 114, 127), ("orange", 115, 128), ("green", 111, 129))


def painter_figures(assets):
    paper = paper_colour(assets)
    out = {"colour": {}, "shape": {}, "look": {}}
    bodies = {}
    for name, body, tumble in PAINTERS:
        idx, table = load_bitmap(assets, body)
        key = idx[0, 0]
        frames = [idx[f * 40:(f + 1) * 40] for f in range(4)]
        tidx, ttable = load_bitmap(assets, tumble)
        bodies[name] = (frames, key, table, tidx, tidx[0, 0])
    names = [p[0] for p in PAINTERS]
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            fa, ka, ta, tia, tka = bodies[a]
            fb, kb, tb, tib, tkb = bodies[b]
            pair = "%s/%s" % (a, b)
            # colour: mean Lab of the body's pixels, per kind of vision
            col = {}
            for vision in CVD:
                la = lab_of(ta[np.concatenate([f[f != ka] for f in fa])], vision).mean(0)
                lb = lab_of(tb[np.concatenate([f[f != kb] for f in fb])], vision).mean(0)
                col[vision] = float(np.linalg.norm(la - lb))
            out["colour"][pair] = col
            # shape: the share of the two outlines' union covered by only one of them,
            # worst (smallest) over the body frames and the tumble frame
            shares = []
            for x, y in zip(fa, fb):
                ma, mb = x != ka, y != kb
                shares.append(np.sum(ma ^ mb) / np.sum(ma | mb))
            ma, mb = tia != tka, tib != tkb
            shares.append(np.sum(ma ^ mb) / np.sum(ma | mb))
            # the same for the dark lines inside (outline and features), which carry
            # shape even where the outlines agree
            lines = []
            for x, y in zip(fa, fb):
                da = (x != ka) & (lab_of(ta[x], "normal")[..., 0] < 38)
                db = (y != kb) & (lab_of(tb[y], "normal")[..., 0] < 38)
                lines.append(np.sum(da ^ db) / max(1, np.sum(da | db)))
            out["shape"][pair] = {"outline": float(min(shares)), "lines": float(min(lines))}
            # look: mean colour difference per pixel with both drawn on paper, under
            # deuteranopia and protanopia (frame 0): shape and colour together
            look = {}
            for vision in ("deutan", "protan"):
                ra = np.where((fa[0] != ka)[..., None], ta[fa[0]], paper)
                rb = np.where((fb[0] != kb)[..., None], tb[fb[0]], paper)
                region = (fa[0] != ka) | (fb[0] != kb)
                d = np.linalg.norm(lab_of(ra, vision) - lab_of(rb, vision), axis=-1)
                look[vision] = float(d[region].mean())
            out["look"][pair] = look
    return out


def paper_colour(assets):
    idx, table = load_bitmap(assets, 107)
    return table[idx[8:-8, 8:-8]].reshape(-1, 3).mean(0)


def start_positions():
    """Top-left corners of the four bodies as a battle round starts: 40 pixels out
    from (320, 212) along headings 96, 32, 160 and 224 of 256."""
    out = []
    for h in (96, 32, 160, 224):
        a = h * 2 * math.pi / 256
        cx, cy = 320 + 40 * math.cos(a), 212 - 40 * math.sin(a)
        out.append((int(round(cx)) - 19, int(round(cy)) - 20))
    return out


def picture_figures(assets):
    out = {}
    paper = paper_colour(assets)
    lp = relative_luminance(paper)
    # the ring on paper: contrast of its pixels, the median of each frame
    idx, table = load_bitmap(assets, 170)
    key = idx[0, 0]
    meds = []
    for f in range(13):
        fr = idx[f * 60:(f + 1) * 60]
        px = fr[fr != key]
        meds.append(float(np.median(contrast(relative_luminance(table[px]), lp))))
    out["ring_contrast"] = {"min": min(meds), "max": max(meds)}
    # the countdown over the painters: how much of each body the numerals hide
    cidx, ctable = load_bitmap(assets, 156)
    ckey = cidx[0, 0]
    covered = []
    for f in range(3):
        frame = cidx[f * 194:(f + 1) * 194]
        x0, y0 = 320 - 114 // 2, 224 - 194 // 2
        for (name, body, _), (bx, by) in zip(PAINTERS, start_positions()):
            bidx, _ = load_bitmap(assets, body)
            bk = bidx[0, 0]
            mask = bidx[:40] != bk
            hidden = 0
            for y in range(40):
                for x in range(38):
                    if not mask[y, x]:
                        continue
                    u, v = bx + x - x0, by + y - y0
                    if 0 <= u < 114 and 0 <= v < 194 and frame[v, u] != ckey:
                        hidden += 1
            covered.append(hidden / mask.sum())
    out["countdown_hides"] = {"min": float(min(covered)), "max": float(max(covered))}
    # gradients: the biggest step between neighbouring fill bands, and how close the
    # top band comes to the paper
    grads = {}
    for bid, frames in ((234, 12), (156, 3), (155, 1)):
        gidx, gtable = load_bitmap(assets, bid)
        gkey = gidx[0, 0]
        fh = gidx.shape[0] // frames
        steps, tops = [], []
        for f in range(min(frames, 10)):
            fr = gidx[f * fh:(f + 1) * fh]
            lab = lab_of(gtable[fr], "normal")
            light = (fr != gkey) & (lab[..., 0] > 55)
            # the fill's inside only: pixels whose four neighbours are fill too
            inner = light.copy()
            inner[1:-1, 1:-1] &= light[:-2, 1:-1] & light[2:, 1:-1] & light[1:-1, :-2] & light[1:-1, 2:]
            inner[0, :] = inner[-1, :] = inner[:, 0] = inner[:, -1] = False
            light = inner
            # neighbouring rows that both hold some of the fill's inside
            counts = light.sum(axis=1)
            means = [lab[y][light[y]].mean(0) if counts[y] >= 3 else None for y in range(fh)]
            pairs = [np.linalg.norm(means[y + 1] - means[y]) for y in range(fh - 1)
                     if means[y] is not None and means[y + 1] is not None]
            if not pairs:
                continue
            steps.append(float(max(pairs)))
            first = next(m for m in means if m is not None)
            tops.append(float(np.linalg.norm(first - lab_of(paper, "normal"))))
        grads[str(bid)] = {"max_row_step": max(steps), "top_to_paper": min(tops)}
    out["gradients"] = grads
    return out


# ------------------------------------------------------------------ printing

def fmt(v, pattern="%.1f"):
    if isinstance(v, float) and math.isinf(v):
        return "-inf"
    return pattern % v if isinstance(v, (int, float)) else str(v)


def print_report(now, old=None):
    def both(path, pattern="%.1f"):
        def get(d):
            for k in path:
                if d is None or k not in d:
                    return None
                d = d[k]
            return d
        v = get(now)
        o = get(old) if old else None
        if old is None:
            return fmt(v, pattern) if v is not None else "-"
        return "%s -> %s" % (fmt(o, pattern) if o is not None else "-", fmt(v, pattern) if v is not None else "-")

    if "tunes" in now:
        print("TUNES (FluidSynth, 44100 Hz stereo, gain %.1f)" % MUSIC_GAIN)
        print("%-20s %-18s %-18s %-14s %-14s" % ("tune/soundfont", "LUFS", "peak dBFS", "clipped", "mono loss LU"))
        for k in now["tunes"]:
            if k.startswith("_"):
                continue
            print("%-20s %-18s %-18s %-14s %-14s" % (k, both(("tunes", k, "lufs")), both(("tunes", k, "peak_dbfs")),
                                                 both(("tunes", k, "clipped"), "%d"),
                                                 both(("tunes", k, "mono_loss"))))
            for part in now["tunes"][k].get("parts", {}):
                q = ("tunes", k, "parts", part)
                print("   %-17s %-18s %-18s %-14s %-14s" % (part, both(q + ("lufs",)), both(q + ("peak_dbfs",)),
                                                       both(q + ("clipped",), "%d"), both(q + ("mono_loss",))))
        for font_name, _ in SOUNDFONTS:
            vals = [now["tunes"][t + "/" + font_name]["lufs"] for t in TUNES if t + "/" + font_name in now["tunes"]]
            if vals:
                print("  spread with %s: %.1f LU" % (font_name, max(vals) - min(vals)))
        for font_name, _ in SOUNDFONTS:
            k = "Music03/" + font_name
            if k in now["tunes"]:
                print("  %s under the voice (1 s from 2.64 s): %s LUFS; under the fanfare (4.0-15.2 s): %s; after it: %s"
                      % (k, both(("tunes", k, "under_voice")), both(("tunes", k, "under_fanfare")),
                         both(("tunes", k, "after_fanfare"))))
                print("    the results' first 16 s mixed (tune, 198, voice 197, 177): %s LUFS, peak %s dBFS, %s clipped"
                      % (both(("tunes", k, "results_mix", "lufs")), both(("tunes", k, "results_mix", "peak_dbfs")),
                         both(("tunes", k, "results_mix", "clipped"), "%d")))
        print()
        print("HARMONY AND FORM")
        for t in TUNES:
            k = "_harmony/" + t
            if k not in now["tunes"]:
                continue
            h = now["tunes"][k]
            ho = old["tunes"].get(k) if old and "tunes" in old else None
            print("%s: key %s%s" % (t, h["key"], "" if not ho else " (was %s)" % ho["key"]))
            outside = ", ".join("%s %d/%d" % (nm, h["outside"][nm], h["notes"][nm]) for nm in h["outside"])
            print("  notes outside the key: %s" % outside)
            if ho:
                print("  (was: %s)" % ", ".join("%s %d/%d" % (nm, ho["outside"][nm], ho["notes"][nm]) for nm in ho["outside"]))
            print("  lead notes a semitone against another part: %s of %s" % (
                both(("tunes", k, "lead_semitone_clashes"), "%d"), both(("tunes", k, "lead_notes"), "%d")))
            print("  lead bars that recur: %s of %s; last bass note %s" % (
                both(("tunes", k, "lead_bars_recurring"), "%d"), both(("tunes", k, "lead_bars"), "%d"),
                both(("tunes", k, "last_bass"), "%s")))
        print()
    if "effects" in now:
        eff = now["effects"]
        med = float(np.median([eff[k]["lufs"] for k in eff]))
        medo = float(np.median([old["effects"][k]["lufs"] for k in old["effects"]])) if old and "effects" in old else None
        print("EFFECTS (mono; in game on both channels: +3.0 LU)   median %s LUFS"
              % (("%.1f -> %.1f" % (medo, med)) if medo is not None else "%.1f" % med))
        print("%-4s %-19s %-14s %-13s %-15s %-11s %-15s %-15s %-13s %s" % (
            "id", "sound", "LUFS", "vs median", "peak dBFS", "clipped", "at 150 ms dB", "end dB", "<250 Hz", "pitch Hz"))
        for k in eff:
            dev = eff[k]["lufs"] - med
            devs = "%+.1f" % dev
            if old and "effects" in old and k in old["effects"]:
                devs = "%+.1f -> %+.1f" % (old["effects"][k]["lufs"] - medo, dev)
            print("%-4s %-19s %-14s %-13s %-15s %-11s %-15s %-15s %-13s %s" % (
                k, EFFECT_NAMES.get(int(k), ""), both(("effects", k, "lufs")), devs,
                both(("effects", k, "peak_dbfs")), both(("effects", k, "clipped"), "%d"),
                both(("effects", k, "at_150ms_db")), both(("effects", k, "end_db")),
                both(("effects", k, "below_250hz"), "%.2f"),
                both(("effects", k, "pitch_hz"), "%.0f") if "pitch_hz" in eff[k] else ""))
        spread = max(abs(eff[k]["lufs"] - med) for k in eff)
        print("  largest distance from the median: %.1f LU" % spread)
        print("  185 restarted every 160 ms for 2.6 s, as a blast plays it: %s LUFS (in game +3.0)"
              % both(("effects", "185", "blast_lufs")))
        print("  voices' spectral centroid: " + ", ".join(
            "%d %s Hz" % (s, both(("effects", str(s), "centroid_hz"), "%.0f")) for s in VOICES))
        if "tunes" in now:
            for font_name, _ in SOUNDFONTS:
                k = "Music03/" + font_name
                if k in now["tunes"]:
                    v = [eff[str(s)]["lufs"] + 3.01 for s in VOICES]
                    print("  voices in game %.1f..%.1f LUFS over Music03 (%s) under them: %+.1f..%+.1f LU" % (
                        min(v), max(v), font_name, min(v) - now["tunes"][k]["under_voice"],
                        max(v) - now["tunes"][k]["under_voice"]))
        print()
    if "pictures" in now:
        print("PAINTERS")
        print("%-14s %-16s %-16s %-16s %-15s %-15s %-15s %-15s" % (
            "pair", "colour dE", "deutan dE", "protan dE", "outline diff", "line diff", "look deutan", "look protan"))
        for pair in now["pictures"]["painters"]["colour"]:
            p = ("pictures", "painters")
            print("%-14s %-16s %-16s %-16s %-15s %-15s %-15s %-15s" % (
                pair, both(p + ("colour", pair, "normal")), both(p + ("colour", pair, "deutan")),
                both(p + ("colour", pair, "protan")), both(p + ("shape", pair, "outline"), "%.2f"),
                both(p + ("shape", pair, "lines"), "%.2f"), both(p + ("look", pair, "deutan")),
                both(p + ("look", pair, "protan"))))
        print("  (colour: mean body colour, CIE76 in Lab; outline/line diff: share of the two outlines' or"
              " dark lines' union that only one has, the least over frames and tumble; look: mean dE per"
              " pixel of the two bodies drawn on paper)")
        q = ("pictures", "other")
        print("PICTURES")
        print("  ring 170 on paper, median contrast per frame: %s .. %s : 1" % (
            both(q + ("ring_contrast", "min")), both(q + ("ring_contrast", "max"))))
        print("  countdown 156 hides of each painter at its start: %s .. %s" % (
            both(q + ("countdown_hides", "min"), "%.2f"), both(q + ("countdown_hides", "max"), "%.2f")))
        for bid in ("234", "156", "155"):
            print("  gradient %s: biggest step between rows %s dE, top band to paper %s dE" % (
                bid, both(q + ("gradients", bid, "max_row_step")), both(q + ("gradients", bid, "top_to_paper"))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--via", choices=("cli", "probe"), default="cli")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--json")
    ap.add_argument("--compare")
    ap.add_argument("--only", default="tunes,effects,pictures")
    ap.add_argument("--parts", action="store_true", help="also measure each channel of each tune alone")
    args = ap.parse_args()
    L.self_check()
    parts = args.only.split(",")
    now = {}
    if "tunes" in parts:
        now["tunes"] = measure_tunes(args.assets, args.via, args.build, args.parts)
        for t in TUNES:
            h = harmony_report(os.path.join(args.assets, "music", t + ".mid"))
            now["tunes"]["_harmony/" + t] = h
    if "effects" in parts:
        now["effects"] = measure_effects(args.assets)
    if "pictures" in parts:
        now["pictures"] = {"painters": painter_figures(args.assets), "other": picture_figures(args.assets)}
    old = json.load(open(args.compare)) if args.compare else None
    print_report(now, old)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(now, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
