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
import loudness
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


NYQUIST_GUARD = 0.45 * SR  # partials above this would fold back as aliases


def osc(freq, n, kind="sine", phase=0.0):
    """freq may be a number or an array (a sweep). Harmonics that would pass the
    guard below the Nyquist frequency are left out."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    ph = 2 * np.pi * np.cumsum(f) / SR + phase

    def partial(k, w):
        return np.where(k * f < NYQUIST_GUARD, np.sin(k * ph) * w, 0.0)

    if kind == "sine":
        return np.sin(ph)
    if kind == "square":
        # a softened square: a few odd harmonics only
        return sum(partial(k, 1 / k) for k in (1, 3, 5, 7)) * 0.9
    if kind == "tri":
        return sum(partial(k, ((-1) ** ((k - 1) // 2)) / (k * k)) for k in (1, 3, 5, 7)) * 0.8
    if kind == "saw":
        return sum(partial(k, 1 / k) for k in range(1, 8)) * 0.6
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
    """A struck bar: the fundamental and two inharmonic partials that die faster."""
    t = tl(n)
    e = np.exp(-t * decay)
    out = np.sin(2 * np.pi * freq * t)
    for ratio, w, speed in ((2.76, 0.4, 2), (5.4, 0.25, 4)):
        if freq * ratio < NYQUIST_GUARD:
            out = out + w * bright * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t * decay * speed)
    return e * out


def place(buf, sig, start):
    s = int(start * SR)
    e = min(len(buf), s + len(sig))
    if e > s:
        buf[s:e] += sig[:e - s]


def note_tone(freq, dur, kind="square", a=0.005, d=0.06, s=0.6, r=0.04, vib=0.0):
    n = int(dur * SR)
    f = freq * (1 + vib * np.sin(2 * np.pi * 5.5 * tl(n)) * np.clip(tl(n) / 0.15, 0, 1))
    return osc(f, n, kind) * env_adsr(n, a, d, s, r)


# A sound's tail is faded out to silence over this long, ending where it decays under
# about -30 dBFS (four steps of 8-bit): left alone it would spend its last few hundred
# milliseconds toggling between neighbouring values (grainy), and a sound that stops
# while it still sounds (a spoken word, a sound at its end) would click.
TAIL_FADE = 0.025
TAIL_FLOOR = 10 ** (-30 / 20)


def fade_tail(out):
    """In place: a raised-cosine fade of TAIL_FADE seconds that ends where the sound
    last stands above TAIL_FLOOR (or at its end), silence after it."""
    n = len(out)
    k = int(round(TAIL_FADE * SR))
    loud = np.nonzero(np.abs(out) > TAIL_FLOOR)[0]
    end = min(n, max(int(loud[-1]) + 1 if len(loud) else 0, k))
    out[end - k:end] *= 0.5 + 0.5 * np.cos(np.linspace(0, np.pi, k))
    out[end:] = 0.0
    return out


def finish(x, n, lufs, ceiling=0.89, fade=0.006):
    """Exactly n samples at the given integrated loudness (mono, BS.1770; a sound
    shorter than 400 ms is measured over its own length), ends faded to silence.

    Loudness, not peak, sets the level, so a sharp tick and a long chord sit side by
    side; where reaching it would pass the ceiling, a soft limiter takes the peaks
    down instead of the whole sound. The ceiling is -1 dBFS: the game mixes with
    headroom and limits the sum, so an effect over the music never clips."""
    out = np.zeros(n)
    m = min(n, len(x))
    out[:m] = x[:m]
    k = max(1, int(fade * SR))
    ramp = np.linspace(0, 1, k)
    out[:k] *= ramp
    out[-k:] *= ramp[::-1]
    for _ in range(12):
        now = loudness.integrated([out], SR)
        out = out * 10 ** ((lufs - now) / 20)
        mx = np.max(np.abs(out))
        if mx <= ceiling * 1.0001:
            break
        # soft knee from 60 % of the ceiling: quiet parts pass untouched
        knee = 0.6 * ceiling
        a = np.abs(out)
        over = a > knee
        squeezed = knee + (ceiling - knee) * np.tanh((a[over] - knee) / (ceiling - knee))
        out[over] = np.sign(out[over]) * squeezed
    return fade_tail(np.clip(out, -ceiling, ceiling))


def decay_to(n, ms, db=20.0):
    """An exponential envelope that has fallen by db at ms milliseconds."""
    return np.exp(-tl(n) * (db / 20 * np.log(10)) / (ms / 1000.0))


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

# The match tune is in D major: the cues heard over it (the countdown, Go!, a new item,
# a pickup, a trophy) are built from its notes. The menus and the results are in C.

def s_tick(n):
    return note_tone(1568, n / SR, "square", 0.001, 0.02, 0.3, 0.02) * np.exp(-tl(n) * 60)


def s_confirm(n):
    # two quick notes a fifth apart; the second has died away before the sound ends
    buf = np.zeros(n)
    place(buf, note_tone(hz("E6"), 0.065, "square", 0.002, 0.03, 0.5, 0.02), 0)
    place(buf, note_tone(hz("B6"), 0.10, "square", 0.002, 0.04, 0.5, 0.06), 0.065)
    return buf


def struck(freq, n, bright=0.5, hold=0.0, ring=0.12):
    """A tone whose upper harmonics die sooner than its fundamental, as a struck or
    plucked thing does; after `hold` seconds it rings away with time constant `ring`."""
    t = tl(n)
    out = np.zeros(n)
    for k, w in ((1, 1.0), (2, 0.45 * bright), (3, 0.3 * bright), (4, 0.12 * bright), (5, 0.08 * bright)):
        if freq * k >= NYQUIST_GUARD:
            continue
        out += w * np.sin(2 * np.pi * freq * k * t) * np.exp(-t * (k - 1) * 9)
    env = np.where(t < hold, 1.0, np.exp(-(t - hold) / ring))
    return out * env * np.clip(t / 0.003, 0, 1)


def s_count(n, freq):
    """One beep of the countdown: a clear tone held a moment, then ringing away to
    silence well inside its length."""
    return struck(freq, n, bright=0.8, hold=0.09, ring=0.055) + 0.25 * struck(freq * 2, n, 0.3, 0.05, 0.04)


def s_go(n):
    """Go!: the tonic chord an octave up from the beeps, lifted into place by a
    quick glide, its brightness fading faster than its body."""
    t = tl(n)
    glide = 2 ** (-(2 / 12) * np.exp(-t / 0.025))  # from a tone below, settled in 60 ms
    out = np.zeros(n)
    for nm, w in (("D6", 1.0), ("F#6", 0.8), ("A6", 0.8), ("D7", 0.35)):
        f = hz(nm) * glide
        ph = 2 * np.pi * np.cumsum(f) / SR
        for k, kw in ((1, 1.0), (2, 0.35), (3, 0.2)):
            if hz(nm) * k < NYQUIST_GUARD:
                out += w * kw * np.sin(k * ph) * np.exp(-t * (k - 1) * 6)
    env = np.clip(t / 0.004, 0, 1) * np.where(t < 0.1, 1.0, np.exp(-(t - 0.1) / 0.075))
    return out * env


def s_bonk(n):
    """Two brushes knock together and bounce apart: a wooden knock in the range small
    speakers play, a smaller one as they rebound, over a short low thump and a
    cartoon boing."""
    t = tl(n)
    thump = osc(75 + 190 * np.exp(-t * 30), n, "sine") * np.exp(-t * 12)

    def knock(at, gain):
        # the modes start out of step, as a real knock's do: no single spike at the start
        u = np.clip(t - at, 0, None)
        k = sum(w * np.sin(2 * np.pi * f * u + ph) * np.exp(-u * r)
                for f, w, r, ph in ((640, 1.0, 16, 0.0), (1010, 0.6, 22, 2.1), (1720, 0.35, 34, 4.2),
                                    (2650, 0.22, 50, 1.1)))
        return gain * k * (t >= at) * np.clip(u / 0.002, 0, 1)

    boing = osc(330 * (1 + 0.1 * np.sin(2 * np.pi * 15 * t)) * (1 - 0.12 * t), n, "tri") * np.exp(-t * 6.5)
    x = noise(n, 178)
    click = (x - lowpass(x, 2500)) * np.exp(-t * 160)
    return (0.5 * thump + knock(0.0, 1.0) + knock(0.11, 0.55) + 0.6 * boing + 0.4 * click) * np.clip(t / 0.002, 0, 1)


def s_ring(n):
    buf = np.zeros(n)
    notes = ["D5", "F#5", "A5", "D6", "F#6", "A6", "D7", "A6", "F#6", "D6"]
    for i, nm in enumerate(notes):
        place(buf, bell(hz(nm), int(1.0 * SR), 4.0, 0.8) * (0.7 if i < 7 else 0.4), i * 0.12)
    t = tl(n)
    shimmer = sum(np.sin(2 * np.pi * hz(nm) * t + k) for k, nm in enumerate(("D7", "F#7", "A7", "D8"))) / 4
    shimmer *= (0.5 + 0.5 * np.sin(2 * np.pi * 9 * t)) * np.clip(t / 0.3, 0, 1) * np.exp(-t * 1.1) * 0.3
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
    return (bell(hz("A5"), n, 14, 0.8) + 0.6 * bell(hz("D6"), n, 17, 0.5)) * np.clip(t / 0.002, 0, 1)


def brass(freq, dur, vib=0.006):
    n = int(dur * SR)
    t = tl(n)
    f = freq * (1 + vib * np.sin(2 * np.pi * 5.5 * t) * np.clip(t / 0.2, 0, 1))
    bright = lowpass(osc(f, n, "saw"), 1200 + 3000 * np.clip(t / 0.05, 0, 1))
    return bright * env_adsr(n, 0.02, 0.08, 0.75, 0.06)


def s_trophy(n):
    buf = np.zeros(n)
    seq = [("A4", 0.0, 0.12), ("D5", 0.12, 0.12), ("F#5", 0.24, 0.12), ("A5", 0.36, 0.5)]
    for nm, st, d in seq:
        place(buf, brass(hz(nm), d), st)
        place(buf, 0.5 * brass(hz(nm) / 2, d), st)
    for nm in ("D5", "F#5", "A5", "D6"):
        place(buf, 0.5 * brass(hz(nm), 0.9), 0.9)
    t = tl(n)
    place(buf, 0.4 * noise(int(0.9 * SR), 184) * np.exp(-tl(int(0.9 * SR)) * 5), 0.9)
    return buf * np.clip((n / SR - t) / 0.3, 0, 1)


def s_pickup(n):
    buf = np.zeros(n)
    for i, nm in enumerate(("D6", "F#6", "A6", "D7", "F#7")):
        place(buf, note_tone(hz(nm), 0.16, "square", 0.002, 0.05, 0.4, 0.08), i * 0.07)
    place(buf, 0.6 * bell(hz("A7"), int(0.35 * SR), 12), 0.33)
    return buf


def s_pssht(n):
    """A short spray puff. While a blast runs it is restarted every 160 ms, so each
    puff must have died away (20 dB within 90 ms) before the next: a row of puffs,
    not a wall of noise."""
    t = tl(n)
    x = noise(n, 185)
    # the hiss closes down a little as it fades
    hiss = x - lowpass(x, 1800)
    body = lowpass(x, 4200 - 2000 * np.clip(t / 0.15, 0, 1))
    e = np.clip(t / 0.006, 0, 1) * decay_to(n, 90)
    return (hiss + 0.35 * body) * e


def s_cheer(n):
    t = tl(n)
    # the chord's notes a few milliseconds apart, like a section hitting it together
    stab = np.zeros(n)
    for k, nm in enumerate(("C4", "G4", "C5", "E5")):
        place(stab, brass(hz(nm), n / SR, 0.0) / 3, k * 0.007)
    crash = (noise(n, 198) - lowpass(noise(n, 198), 2500)) * np.exp(-t * 7)
    return (stab * np.exp(-t * 5.5) + crash * 0.7) * np.clip(t / 0.005, 0, 1)


def melody(buf, notes, start, beat, voice, transpose=0, gain=1.0):
    """notes: (name or None, beats)."""
    pos = start
    for nm, beats in notes:
        if nm:
            f = hz(nm) * 2 ** (transpose / 12)
            place(buf, gain * voice(f, beats * beat), pos)
        pos += beats * beat
    return pos


# The results' fanfare starts four seconds (two bars) into Music03 and plays over its
# quiet opening in the same key and tempo: its unit is an eighth of Music03's 120 beats
# a minute, and its chords are the tune's for bars 3 to 7 (C | C Am | F G | C F G C | C).
FANFARE_BEAT = 60 / 120 / 2


def s_fanfare(n):
    buf = np.zeros(n)
    beat = FANFARE_BEAT
    lead = lambda f, d: brass(f, d * 0.95)
    harm = lambda f, d: 0.45 * brass(f, d * 0.95, 0.0)
    a = [("G4", 1), ("G4", 0.5), ("G4", 0.5), ("C5", 3), ("E5", 1), ("D5", 1), ("C5", 1), ("E5", 1), ("G5", 4),
         ("A5", 1), ("G5", 1), ("E5", 1), ("C5", 1), ("D5", 2), ("G4", 2),
         ("G4", 1), ("G4", 0.5), ("G4", 0.5), ("C5", 3), ("E5", 1), ("G5", 1), ("A5", 1), ("B5", 1), ("C6", 6)]
    end = melody(buf, a, 0.0, beat, lead)
    # the second brass part moves in thirds and sixths on the chord's own notes
    b = [("E4", 1), ("E4", 0.5), ("E4", 0.5), ("G4", 3), ("C5", 1), ("B4", 1), ("G4", 1),
         ("C5", 1), ("E5", 4), ("C5", 1), ("E5", 1), ("C5", 1),
         ("A4", 1), ("A4", 1), ("B4", 1), ("D4", 2), ("D4", 1), ("D4", 0.5), ("D4", 0.5),
         ("E4", 3), ("C5", 1), ("E5", 1), ("F5", 1), ("G5", 1), ("E5", 6)]
    melody(buf, b, 0.0, beat, harm)
    bass = [("C3", 8), ("C3", 4), ("A2", 4), ("F2", 2), ("G2", 2), ("G2", 4), ("C3", 4), ("F2", 1), ("G2", 1), ("C3", 6)]
    melody(buf, bass, 0.0, beat, lambda f, d: 0.6 * note_tone(f, d * 0.9, "tri", 0.01, 0.1, 0.7, 0.08))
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


def _sox(args):
    subprocess.run(["sox", "-R", "-D"] + args, check=True)


def _read16(path):
    with wave.open(path) as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0


def _write16(path, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(np.clip(np.round(x * 32767), -32768, 32767).astype("<i2").tobytes())


def speak(text, speed):
    """The line spoken by espeak-ng, trimmed of the silence around it, then made
    warmer: the harsh top taken down and the chest brought up, an announcer's rise
    and fall laid over the synthetic intonation, and a second, slightly detuned and
    delayed copy of the voice doubling it."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        conv = os.path.join(tmp, "conv.wav")
        subprocess.run(["espeak-ng", "-v", "en-us+Andy", "-s", str(speed), "-p", "58", "-a", "150",
                        "-w", raw, text], check=True)
        _sox([raw, "-r", str(SR), "-c", "1", "-b", "16", conv,
              "gain", "-8", "highpass", "100", "bass", "+4", "240", "treble", "-4", "3600",
              "lowpass", "7000", "norm", "-6"])
        x = _read16(conv)
        loud = np.nonzero(np.abs(x) > 0.01)[0]
        x = x[max(0, loud[0] - 200):loud[-1] + 400]
        d = len(x) / SR
        dry = os.path.join(tmp, "dry.wav")
        _write16(dry, x)
        bent = os.path.join(tmp, "bent.wav")
        # up a little into the name, then down through the last word (each bend is
        # given as the delay after the one before, cents and duration)
        _sox([dry, bent, "bend", "0,110,%.3f" % (0.3 * d), "%.3f,-230,%.3f" % (0.25 * d, 0.4 * d)])
        double = os.path.join(tmp, "double.wav")
        _sox([bent, double, "pitch", "12", "delay", "0.016"])
        y = _read16(bent)
        z = _read16(double)
    out = y.copy()
    m = min(len(out), len(z))
    out[:m] += 0.45 * z[:m]
    return out


def voice(sid, n):
    """A line fitted to its exact length: spoken a little faster if it must be,
    padded with silence, never cut."""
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


# Integrated loudness of every effect (mono LUFS; the game plays them on both
# channels, 3 LU louder, over tunes at about -16). Most sit at -15; the cues that
# must cut through a busy moment sit a little above, the background ones below.
# Each effect at least 4 LU (with half a unit to spare) over the loudest stretch of the
# tune it plays over, as long as the effect itself (tools/measure/mix_report.py measures
# it; an effect is mono and sounds on both channels, 3 LU louder than it reads here). The
# logo's jingle plays alone.
LOUDNESS = {
    180: -12.6, 176: -12.7, 220: -11.9, 179: -13.1, 184: -13.0, 177: -12.2, 228: -15.0,
    198: -10.6, 185: -12.0, 178: -11.8,
    182: -11.8, 183: -11.8, 181: -11.8, 175: -12.0, 174: -13.2, 222: -12.5,
    194: -11.2, 195: -11.2, 196: -11.2, 197: -11.2, 223: -11.6, 224: -11.4,
}


def make():
    # the countdown climbs the scale to the tonic: 3, 2 and 1 on the fifth, sixth and
    # seventh of D major, Go! on D itself
    table = {
        180: s_tick, 176: s_confirm,
        182: lambda n: s_count(n, hz("A5")), 183: lambda n: s_count(n, hz("B5")),
        181: lambda n: s_count(n, hz("C#6")), 175: s_go, 178: s_bonk, 174: s_ring,
        179: s_slide, 220: s_reveal, 184: s_trophy, 222: s_pickup, 185: s_pssht,
        198: s_cheer, 177: s_fanfare, 228: s_jingle,
    }
    for sid, fn in table.items():
        n = SOUNDS[sid]
        save(sid, finish(fn(n), n, LOUDNESS[sid]))
    for sid in VOICES:
        n = SOUNDS[sid]
        save(sid, finish(voice(sid, n), n, LOUDNESS[sid], fade=0.004))


if __name__ == "__main__":
    make()
    A.write_rc()
