"""Sound effects: synthesised blips, beeps, bonks and fanfares, and the
winner announcements spoken by espeak-ng (converted with sox).

Every sound is 8-bit unsigned mono PCM whose sample data has exactly the
length the game's sound bank expects; 177 declares 22255 samples per
second in its own header, the rest 22050."""
import os
import struct
import subprocess
import tempfile
import wave

import numpy as np

import artlib as A
from catalogue import SOUNDS, SOUND_RATE

SR = 22050
SOUND_DIR = os.path.join(A.ASSETS, "sounds")
NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def hz(name):
    """Frequency of a note name like 'A4' or 'C#5'."""
    pitch, octave = name[:-1], int(name[-1])
    midi = 12 * (octave + 1) + NOTE[pitch]
    return 440.0 * 2 ** ((midi - 69) / 12)


def tl(n):
    return np.arange(n) / SR


def env_adsr(n, a=0.005, d=0.05, s=0.7, r=0.05):
    t = tl(n)
    dur = n / SR
    e = np.ones(n) * s
    e = np.where(t < a, t / max(a, 1e-6), e)
    dm = (t >= a) & (t < a + d)
    e = np.where(dm, 1 - (1 - s) * (t - a) / max(d, 1e-6), e)
    rm = t > dur - r
    e = np.where(rm, e * np.clip((dur - t) / max(r, 1e-6), 0, 1), e)
    return e


def osc(freq, n, kind="sine", phase=0.0):
    """freq may be a number or an array (a sweep)."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    ph = 2 * np.pi * np.cumsum(f) / SR + phase
    if kind == "sine":
        return np.sin(ph)
    if kind == "square":
        # a softened square: a few odd harmonics only, no harsh aliasing
        return sum(np.sin(k * ph) / k for k in (1, 3, 5, 7)) * 0.9
    if kind == "tri":
        return sum(((-1) ** ((k - 1) // 2)) * np.sin(k * ph) / (k * k) for k in (1, 3, 5, 7)) * 0.8
    if kind == "saw":
        return sum(np.sin(k * ph) / k for k in range(1, 8)) * 0.6
    raise ValueError(kind)


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1, 1, n)


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff may vary per sample."""
    c = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), x.shape)
    a = 1 - np.exp(-2 * np.pi * c / SR)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def bell(freq, n, decay=3.0, bright=1.0):
    t = tl(n)
    e = np.exp(-t * decay)
    return e * (np.sin(2 * np.pi * freq * t) + 0.4 * bright * np.sin(2 * np.pi * freq * 2.76 * t) * np.exp(-t * decay * 2)
                + 0.25 * bright * np.sin(2 * np.pi * freq * 5.4 * t) * np.exp(-t * decay * 4))


def place(buf, sig, start):
    s = int(start * SR)
    e = min(len(buf), s + len(sig))
    if e > s:
        buf[s:e] += sig[:e - s]


def note_tone(freq, dur, kind="square", a=0.005, d=0.06, s=0.6, r=0.04, vib=0.0):
    n = int(dur * SR)
    f = freq * (1 + vib * np.sin(2 * np.pi * 5.5 * tl(n)) * np.clip(tl(n) / 0.15, 0, 1))
    return osc(f, n, kind) * env_adsr(n, a, d, s, r)


def finish(x, n, peak=0.85, fade=0.006):
    """Exactly n samples, normalised below clipping, ends faded to silence."""
    out = np.zeros(n)
    m = min(n, len(x))
    out[:m] = x[:m]
    mx = np.max(np.abs(out)) or 1.0
    out = out / mx * peak
    k = max(1, int(fade * SR))
    ramp = np.linspace(0, 1, k)
    out[:k] *= ramp
    out[-k:] *= ramp[::-1]
    return out


def wav_bytes(samples, rate):
    data = np.clip(np.round(128 + samples * 127), 1, 255).astype(np.uint8)
    data[0] = data[-1] = 128
    raw = data.tobytes()
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(raw)) + raw
    if len(raw) % 2:
        body += b"\x00"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def save(sid, samples):
    n = SOUNDS[sid]
    assert len(samples) == n
    os.makedirs(SOUND_DIR, exist_ok=True)
    with open(os.path.join(SOUND_DIR, "%d.wav" % sid), "wb") as f:
        f.write(wav_bytes(samples, SOUND_RATE.get(sid, SR)))


# ------------------------------------------------------------------ effects

def s_tick(n):
    return note_tone(1568, n / SR, "square", 0.001, 0.02, 0.3, 0.02) * np.exp(-tl(n) * 30)


def s_confirm(n):
    buf = np.zeros(n)
    place(buf, note_tone(hz("E6"), 0.07, "square", 0.002, 0.03, 0.5, 0.02), 0)
    place(buf, note_tone(hz("B6"), 0.11, "square", 0.002, 0.04, 0.5, 0.05), 0.07)
    return buf


def s_count(n, freq):
    t = tl(n)
    e = np.exp(-t * 5.5) * np.clip(t / 0.004, 0, 1)
    return (osc(freq, n, "square") * 0.7 + osc(freq * 2, n, "sine") * 0.3) * e


def s_go(n):
    t = tl(n)
    e = np.exp(-t * 3.5) * np.clip(t / 0.004, 0, 1)
    chord = sum(osc(hz(nm), n, "square") for nm in ("C6", "E6", "G6")) / 3
    return (chord + 0.4 * osc(hz("C7"), n, "sine")) * e


def s_bonk(n):
    t = tl(n)
    f = 90 + 260 * np.exp(-t * 14)
    body = osc(f, n, "sine") * np.exp(-t * 7)
    boing = osc(180 * (1 + 0.12 * np.sin(2 * np.pi * 18 * t)), n, "tri") * np.exp(-t * 6) * 0.5
    click = noise(n, 178) * np.exp(-t * 120) * 0.6
    return body + boing + click


def s_ring(n):
    buf = np.zeros(n)
    notes = ["C6", "E6", "G6", "C7", "E7", "G7", "C8", "G7", "E7", "C7"]
    for i, nm in enumerate(notes):
        place(buf, bell(hz(nm), int(1.0 * SR), 4.0, 0.8) * (0.7 if i < 7 else 0.4), i * 0.12)
    t = tl(n)
    shimmer = sum(np.sin(2 * np.pi * f * t + k) for k, f in enumerate((2093, 2637, 3136, 4186))) / 4
    shimmer *= (0.5 + 0.5 * np.sin(2 * np.pi * 9 * t)) * np.clip(t / 0.3, 0, 1) * np.exp(-t * 1.1) * 0.35
    buf += shimmer
    return buf * np.clip((n / SR - t) / 0.6, 0, 1)


def s_slide(n):
    t = tl(n)
    dur = n / SR
    x = noise(n, 179)
    cutoff = 300 + 2500 * np.sin(np.pi * np.clip(t / 0.9, 0, 1)) * np.exp(-np.clip(t - 0.9, 0, None) * 2.5)
    whoosh = lowpass(x, cutoff) * 2.2 * np.clip(t / 0.2, 0, 1)
    # a low thud where the panel stops, and a paper flutter as it settles
    thud = osc(70 + 40 * np.exp(-np.clip(t - 0.95, 0, None) * 20), n, "sine") * np.exp(-np.clip(t - 0.95, 0, None) * 9) * (t > 0.95)
    flutter = lowpass(noise(n, 1790), 3000) * (0.5 + 0.5 * np.sin(2 * np.pi * 23 * t)) * np.exp(-np.clip(t - 1.0, 0, None) * 2) * (t > 1.0) * 0.6
    env = np.clip((dur - t) / 0.8, 0, 1)
    return (whoosh + thud * 0.9 + flutter) * env


def s_reveal(n):
    t = tl(n)
    return (bell(hz("G5"), n, 16, 0.6) + 0.5 * bell(hz("D6"), n, 20, 0.3)) * np.clip(t / 0.002, 0, 1)


def brass(freq, dur, vib=0.006):
    n = int(dur * SR)
    t = tl(n)
    f = freq * (1 + vib * np.sin(2 * np.pi * 5.5 * t) * np.clip(t / 0.2, 0, 1))
    bright = lowpass(osc(f, n, "saw"), 1200 + 3000 * np.clip(t / 0.05, 0, 1))
    return bright * env_adsr(n, 0.02, 0.08, 0.75, 0.06)


def s_trophy(n):
    buf = np.zeros(n)
    seq = [("G4", 0.0, 0.12), ("C5", 0.12, 0.12), ("E5", 0.24, 0.12), ("G5", 0.36, 0.5)]
    for nm, st, d in seq:
        place(buf, brass(hz(nm), d), st)
        place(buf, 0.5 * brass(hz(nm) / 2, d), st)
    for nm in ("C5", "E5", "G5", "C6"):
        place(buf, 0.5 * brass(hz(nm), 0.9), 0.9)
    t = tl(n)
    place(buf, 0.4 * noise(int(0.9 * SR), 184) * np.exp(-tl(int(0.9 * SR)) * 5), 0.9)
    return buf * np.clip((n / SR - t) / 0.3, 0, 1)


def s_pickup(n):
    buf = np.zeros(n)
    for i, nm in enumerate(("C6", "E6", "G6", "C7", "E7")):
        place(buf, note_tone(hz(nm), 0.16, "square", 0.002, 0.05, 0.4, 0.08), i * 0.07)
    place(buf, 0.6 * bell(hz("G7"), int(0.35 * SR), 8), 0.33)
    return buf


def s_pssht(n):
    t = tl(n)
    x = noise(n, 185)
    hp = x - lowpass(x, 1800)
    e = np.clip(t / 0.015, 0, 1) * np.exp(-t * 5.5)
    return hp * e + lowpass(x, 5000) * e * 0.3


def s_cheer(n):
    t = tl(n)
    stab = sum(brass(hz(nm), n / SR, 0.0)[:n] for nm in ("C4", "G4", "C5", "E5")) / 3
    crash = (noise(n, 198) - lowpass(noise(n, 198), 2500)) * np.exp(-t * 4.5)
    return (stab * np.exp(-t * 2.5) + crash * 0.7) * np.clip(t / 0.005, 0, 1)


def melody(buf, notes, start, beat, voice, transpose=0, gain=1.0):
    """notes: (name or None, beats)."""
    pos = start
    for nm, beats in notes:
        if nm:
            f = hz(nm) * 2 ** (transpose / 12)
            place(buf, gain * voice(f, beats * beat), pos)
        pos += beats * beat
    return pos


def s_fanfare(n):
    buf = np.zeros(n)
    beat = 0.26
    lead = lambda f, d: brass(f, d * 0.95)
    harm = lambda f, d: 0.45 * brass(f, d * 0.95, 0.0)
    a = [("G4", 1), ("G4", 0.5), ("G4", 0.5), ("C5", 3), ("E5", 1), ("D5", 1), ("C5", 1), ("E5", 1), ("G5", 4),
         ("A5", 1), ("G5", 1), ("E5", 1), ("C5", 1), ("D5", 2), ("G4", 2),
         ("G4", 1), ("G4", 0.5), ("G4", 0.5), ("C5", 3), ("E5", 1), ("G5", 1), ("A5", 1), ("B5", 1), ("C6", 6)]
    end = melody(buf, a, 0.05, beat, lead)
    b = [("E4", 1), ("E4", 0.5), ("E4", 0.5), ("E4", 3), ("G4", 1), ("F4", 1), ("E4", 1), ("G4", 1), ("B4", 4),
         ("C5", 1), ("B4", 1), ("G4", 1), ("E4", 1), ("F4", 2), ("D4", 2),
         ("E4", 1), ("E4", 0.5), ("E4", 0.5), ("E4", 3), ("G4", 1), ("B4", 1), ("C5", 1), ("D5", 1), ("E5", 6)]
    melody(buf, b, 0.05, beat, harm)
    bass = [("C3", 4), ("C3", 4), ("F3", 4), ("G3", 4), ("F3", 2), ("G3", 2), ("G2", 4), ("C3", 4), ("F3", 2), ("G3", 2), ("C3", 6)]
    melody(buf, bass, 0.05, beat, lambda f, d: 0.6 * note_tone(f, d * 0.9, "tri", 0.01, 0.1, 0.7, 0.08))
    # drum roll under the last chord and a cymbal on it
    t0 = end - 6 * beat
    for k in range(int(6 * beat / 0.05)):
        place(buf, 0.25 * noise(600, 1770 + k) * np.exp(-tl(600) * 40), t0 - 1.2 + k * 0.05)
    cym = int(2.5 * SR)
    place(buf, 0.5 * (noise(cym, 1771) - lowpass(noise(cym, 1771), 3000)) * np.exp(-tl(cym) * 1.8), t0)
    # sustain tail to the end
    t = tl(n)
    return buf * np.clip((n / SR - t) / 1.0, 0, 1)


def s_jingle(n):
    buf = np.zeros(n)
    beat = 0.26
    chime = lambda f, d: bell(f, int(max(d, 1.2) * SR), 2.2, 0.7)
    mel = [("C5", 1), ("E5", 1), ("G5", 1), ("C6", 2), ("B5", 1), ("G5", 1), ("A5", 1), ("F5", 1), ("D5", 1),
           ("G5", 2), ("E5", 1), ("C5", 1), ("D5", 1), ("G5", 1), ("C6", 6)]
    melody(buf, mel, 0.1, beat, chime)
    pad = lambda f, d: 0.18 * note_tone(f, d, "tri", 0.25, 0.2, 0.8, 0.6)
    chords = [(("C4", "E4", "G4"), 5), (("F4", "A4", "C5"), 3), (("G4", "B4", "D5"), 4), (("C4", "E4", "G4", "C5"), 8)]
    pos = 0.1
    for ch, beats in chords:
        for nm in ch:
            place(buf, pad(hz(nm), beats * beat + 0.3), pos)
        pos += beats * beat
    t = tl(n)
    sparkle = sum(np.sin(2 * np.pi * f * t) for f in (2093 * 2, 2637 * 2)) * 0.04 * np.exp(-np.abs(t - 4.5) * 2)
    return (buf + sparkle) * np.clip((n / SR - t) / 1.2, 0, 1)


# ------------------------------------------------------------------ voices

VOICES = {
    197: "Pink wins!",
    195: "Blue wins!",
    196: "Orange wins!",
    194: "Green wins!",
    223: "Pink and blue win!",
    224: "Orange and green win!",
}


def speak(text, speed):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        conv = os.path.join(tmp, "conv.wav")
        subprocess.run(["espeak-ng", "-v", "en-us+Andy", "-s", str(speed), "-p", "62", "-a", "180",
                        "-w", raw, text], check=True)
        subprocess.run(["sox", "-R", "-D", raw, "-r", str(SR), "-c", "1", "-b", "16", conv,
                        "gain", "-8", "highpass", "90", "treble", "+4", "norm", "-1"], check=True)
        with wave.open(conv) as w:
            frames = w.readframes(w.getnframes())
    x = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
    # trim the silence espeak leaves around the words
    loud = np.nonzero(np.abs(x) > 0.02)[0]
    return x[max(0, loud[0] - 200):loud[-1] + 400]


def voice(sid, n):
    lead = int(0.03 * SR)
    room = n - lead - int(0.04 * SR)
    speed = 150
    x = speak(VOICES[sid], speed)
    while len(x) > room and speed < 260:
        speed += 10
        x = speak(VOICES[sid], speed)
    assert len(x) <= room, (sid, len(x), room)
    buf = np.zeros(n)
    buf[lead:lead + len(x)] = x
    return buf


def make():
    table = {
        180: s_tick, 176: s_confirm,
        182: lambda n: s_count(n, hz("A5")), 183: lambda n: s_count(n, hz("A5")),
        181: lambda n: s_count(n, hz("A5")), 175: s_go, 178: s_bonk, 174: s_ring,
        179: s_slide, 220: s_reveal, 184: s_trophy, 222: s_pickup, 185: s_pssht,
        198: s_cheer, 177: s_fanfare, 228: s_jingle,
    }
    for sid, fn in table.items():
        n = SOUNDS[sid]
        save(sid, finish(fn(n), n))
    for sid in VOICES:
        n = SOUNDS[sid]
        save(sid, finish(voice(sid, n), n, peak=0.9, fade=0.004))


if __name__ == "__main__":
    make()
    A.write_rc()
