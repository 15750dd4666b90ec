"""The three tunes: Music01 (title and menus), Music02 (the match),
Music03 (results), written as General MIDI standard MIDI files.

Melodies come from a seeded generator that works in phrases: chord tones
on the strong beats, scale steps between, a repeated motif with a cadence
at the end of each phrase, so the tunes sound composed rather than random."""
import os

import numpy as np

import artlib as A
import midi

MUSIC_DIR = os.path.join(A.ASSETS, "music")
PPQ = 480
BAR = 4 * PPQ
MAJOR = (0, 2, 4, 5, 7, 9, 11)
NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def chord(name, key=0):
    """Pitch classes of a chord symbol like 'C', 'Am', 'G7', 'Bb', 'Dm7'."""
    root = NOTE[name[0]]
    rest = name[1:]
    if rest.startswith("b"):
        root -= 1
        rest = rest[1:]
    elif rest.startswith("#"):
        root += 1
        rest = rest[1:]
    minor = rest.startswith("m")
    third = 3 if minor else 4
    pcs = [0, third, 7]
    if rest.endswith("7"):
        pcs.append(10 if (minor or rest == "7") else 11)
    return (root + key) % 12, [(root + key + p) % 12 for p in pcs]


def in_scale(p, key):
    return (p - key) % 12 in MAJOR


def scale_step(p, step, key):
    """Move p by step scale degrees."""
    d = 1 if step > 0 else -1
    for _ in range(abs(step)):
        p += d
        while not in_scale(p, key):
            p += d
    return p


def pick_tone(rng, prev, pcs, low, high, direction):
    cands = [p for p in range(low, high + 1) if p % 12 in pcs]
    cands.sort(key=lambda p: (abs(p - prev - 2 * direction), p))
    return cands[min(len(cands) - 1, int(rng.integers(0, 2)))]


def phrase(rng, chords, rhythms, prev, low, high, key, cadence=None):
    """Notes (tick, length, pitch) of a melody over the chords, one rhythm per bar."""
    notes = []
    direction = 1
    for b, ch in enumerate(chords):
        _, pcs = chord(ch, key)
        for beat, dur in rhythms[b % len(rhythms)]:
            if rng.random() < 0.3:
                direction = -direction
            if prev > high - 3:
                direction = -1
            if prev < low + 3:
                direction = 1
            if beat == int(beat):
                p = pick_tone(rng, prev, pcs, low, high, direction)
            else:
                p = scale_step(prev, direction * int(rng.integers(1, 3)), key)
                p = min(max(p, low), high)
            notes.append((int(b * BAR + beat * PPQ), int(dur * PPQ), p))
            prev = p
    if cadence is not None:
        # land the phrase on the tonic, held to the end of the last bar
        last_bar = (len(chords) - 1) * BAR
        notes = [n for n in notes if n[0] < last_bar]
        # the wanted note if the last chord holds it, else that chord's root
        _, last_pcs = chord(chords[-1], key)
        root = cadence if cadence % 12 in last_pcs else last_pcs[0]
        target = min((p for p in range(low, high + 1) if p % 12 == root), key=lambda p: abs(p - prev))
        notes.append((last_bar, BAR, target))
    return notes, prev


def shift(notes, ticks, semis=0):
    return [(t + ticks, l, p + semis) for t, l, p in notes]


def add(track, notes, vel=96, gate=0.9, jitter=None, hold_last=False):
    """Add notes; with hold_last the latest note sounds to its full length, so
    the tune's last note-off falls on the final bar line and loops stay in time."""
    last_end = max(t + l for t, l, p in notes) if notes else 0
    for i, (t, l, p) in enumerate(notes):
        if hold_last and t + l == last_end:
            track.note(t, l, p, vel)
            continue
        # accents: the downbeat leans in, notes off the beat step back
        v = vel + (8 if t % BAR == 0 else 0) - (10 if t % PPQ else 0)
        if jitter is not None:
            v += jitter[i % len(jitter)]
        v = int(min(127, max(30, v)))
        track.note(t, max(30, int(l * gate)), p, v)


def bass_line(chords, key, style, base=36):
    out = []
    for b, ch in enumerate(chords):
        root, pcs = chord(ch, key)
        r = base + (root - base) % 12
        fifth = r + 7
        t0 = b * BAR
        if style == "roots":
            out += [(t0, 2 * PPQ, r), (t0 + 2 * PPQ, 2 * PPQ, fifth if fifth < 55 else r)]
        elif style == "octaves":
            for k in range(8):
                out.append((t0 + k * PPQ // 2, PPQ // 2, r + (12 if k % 2 else 0)))
        elif style == "walk":
            third = r + (pcs[1] - root) % 12
            out += [(t0, PPQ, r), (t0 + PPQ, PPQ, third), (t0 + 2 * PPQ, PPQ, fifth), (t0 + 3 * PPQ, PPQ, third)]
    return out


def chord_notes(chords, key, style, base=60):
    out = []
    for b, ch in enumerate(chords):
        root, pcs = chord(ch, key)
        voicing = sorted(base + (pc - base) % 12 for pc in pcs)
        t0 = b * BAR
        if style == "pad":
            out += [(t0, BAR, p) for p in voicing]
        elif style == "offbeat":
            for k in range(4):
                out += [(t0 + k * PPQ + PPQ // 2, PPQ // 2, p) for p in voicing]
        elif style == "arp":
            seq = voicing + [voicing[0] + 12, voicing[1] + 12] + voicing[::-1][:3]
            for k in range(8):
                out.append((t0 + k * PPQ // 2, PPQ // 2, seq[k % len(seq)]))
        elif style == "stabs":
            for k in (0, 1.5, 3):
                out += [(t0 + int(k * PPQ), PPQ // 2, p) for p in voicing]
    return out


def drums(track, bars, start_bar, style, fill_every=4, crash_first=True):
    for b in range(bars):
        t0 = (start_bar + b) * BAR
        fill = fill_every and (b % fill_every == fill_every - 1)
        if style == "soft":
            for k in range(8):
                track.note(t0 + k * PPQ // 2, 60, 42, 52 if k % 2 else 66)
            track.note(t0, 100, 36, 80)
            track.note(t0 + 2 * PPQ, 100, 36, 70)
            track.note(t0 + PPQ, 80, 37, 60)
            track.note(t0 + 3 * PPQ, 80, 37, 60)
        elif style == "drive":
            for k in range(8):
                track.note(t0 + k * PPQ // 2, 60, 42, 70 if k % 2 else 90)
            for k in (0, 1.5, 2, 3.5) if not fill else (0, 2):
                track.note(t0 + int(k * PPQ), 100, 36, 100)
            for k in (1, 3):
                track.note(t0 + k * PPQ, 100, 38, 100)
            if fill:
                for k in range(8):
                    track.note(t0 + 2 * PPQ + k * PPQ // 4, 60, 38 if k % 2 else 45, 70 + 6 * k)
        elif style == "half":
            track.note(t0, 100, 36, 100)
            track.note(t0 + 2 * PPQ, 100, 38, 96)
            for k in range(4):
                track.note(t0 + k * PPQ, 60, 51, 70)
        elif style == "march":
            for k in range(4):
                track.note(t0 + k * PPQ, 100, 36 if k % 2 == 0 else 38, 96 if k % 2 == 0 else 84)
                track.note(t0 + k * PPQ + PPQ // 2, 60, 38, 50)
            if fill:
                for k in range(6):
                    track.note(t0 + 2 * PPQ + k * PPQ // 3, 60, 38, 70 + 8 * k)
        if b == 0 and crash_first:
            track.note(t0, 400, 49, 100)


# ------------------------------------------------------------------ the tunes

def tune_title(path):
    rng = np.random.default_rng(101)
    key = 0
    prog_a = ["C", "Am", "F", "G", "C", "Am", "Dm", "G"]
    prog_b = ["F", "G", "Em", "Am", "F", "G", "C", "C"]
    r1 = [[(0, 1), (1, 0.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5)], [(0, 1.5), (1.5, 0.5), (2, 2)]]
    r2 = [[(0, 0.5), (0.5, 0.5), (1, 1), (2, 1), (3, 1)], [(0, 1), (1, 1), (2, 2)]]
    a1, prev = phrase(rng, prog_a[:4], r1, 72, 67, 84, key)
    a2, prev = phrase(rng, prog_a[4:], r1, prev, 67, 84, key, cadence=0)
    b1, prev = phrase(rng, prog_b[:4], r2, prev, 69, 86, key)
    b2, prev = phrase(rng, prog_b[4:], r2, prev, 67, 84, key, cadence=0)
    mel = a1 + shift(a2, 4 * BAR) + shift(b1, 8 * BAR) + shift(b2, 12 * BAR)
    chords = prog_a + prog_b
    lead = midi.Track("Melody", 0, 11)        # vibraphone
    add(lead, mel, 92)
    echo = midi.Track("Whistle", 1, 73)       # flute doubling an octave up in the second half
    add(echo, [n for n in mel if n[0] >= 8 * BAR], 64)
    comp = midi.Track("Keys", 2, 4)           # electric piano
    add(comp, chord_notes(chords, key, "offbeat", 60), 62)
    bass = midi.Track("Bass", 3, 32)          # acoustic bass
    add(bass, bass_line(chords, key, "walk"), 88, hold_last=True)
    kit = midi.Track("Drums", 9)
    drums(kit, 16, 0, "soft", fill_every=0, crash_first=False)
    midi.write(path, [lead, echo, comp, bass, kit], bpm=112, ppq=PPQ, length=16 * BAR)


def tune_match(path):
    rng = np.random.default_rng(202)
    key = 7  # G major
    prog = {
        "A": ["G", "Em", "C", "D", "G", "Em", "Am", "D"],
        "B": ["C", "D", "Bm", "Em", "C", "D", "G", "G"],
        "C": ["Em", "C", "G", "D", "Em", "C", "Am", "D"],
        "D": ["A", "F#m", "D", "E", "A", "F#m", "Bm", "E"],
    }
    # D is written in G terms and played a tone up: a lift near the end
    rhythm = {
        "A": [[(0, 0.5), (0.5, 0.5), (1, 0.5), (1.5, 0.5), (2, 1), (3, 0.5), (3.5, 0.5)], [(0, 1), (1, 0.5), (1.5, 1.5), (3, 1)]],
        "B": [[(0, 1.5), (1.5, 0.5), (2, 0.5), (2.5, 0.5), (3, 1)], [(0, 0.5), (0.5, 1), (1.5, 0.5), (2, 2)]],
        "C": [[(0, 0.5), (0.75, 0.25), (1, 0.5), (1.5, 0.5), (2.5, 0.5), (3, 1)]],
    }
    plan = [("A", "drive", "offbeat", "octaves", 0), ("B", "drive", "stabs", "walk", 0),
            ("A", "drive", "arp", "octaves", 0), ("C", "half", "pad", "roots", 0),
            ("B", "drive", "stabs", "octaves", 0), ("D", "drive", "arp", "octaves", 0),
            ("A", "drive", "offbeat", "octaves", 0)]
    lead = midi.Track("Lead", 0, 80)          # square lead
    counter = midi.Track("Brass", 1, 62)      # synth brass answering
    comp = midi.Track("Keys", 2, 5)
    arp = midi.Track("Arpeggio", 4, 81)
    bass = midi.Track("Bass", 3, 38)          # synth bass
    kit = midi.Track("Drums", 9)
    melodies = {}
    prev = 74
    for name in ("A", "B", "C"):
        ch = prog[name]
        rh = rhythm[name]
        m1, prev = phrase(rng, ch[:4], rh, prev, 67, 86, key)
        m2, prev = phrase(rng, ch[4:], rh, prev, 67, 86, key, cadence=key if name != "C" else 2)
        melodies[name] = m1 + shift(m2, 4 * BAR)
    melodies["D"] = shift(melodies["A"], 0, 2)
    for i, (name, dstyle, cstyle, bstyle, _) in enumerate(plan):
        t0 = i * 8 * BAR
        k = key + (2 if name == "D" else 0)
        ch = prog["A"] if name == "D" else prog[name]
        ch_key = k if name == "D" else key
        if name == "D":
            ch = prog["A"]
        mel = melodies[name]
        if i == 2:
            # the second A is answered by brass a sixth below
            add(counter, shift([(t, l, scale_step(p, -5, key)) for t, l, p in mel], t0), 70)
        if name == "C":
            # the break: the lead rests for four bars while the arpeggio carries on
            mel = [n for n in mel if n[0] >= 4 * BAR]
        add(lead, shift(mel, t0), 100, gate=0.85)
        add(comp, shift(chord_notes(ch, ch_key, cstyle, 60), t0), 64)
        add(arp, shift(chord_notes(ch, ch_key, "arp", 72), t0), 48 if name != "C" else 64)
        add(bass, shift(bass_line(ch, ch_key, bstyle), t0), 96, hold_last=(i == len(plan) - 1))
        drums(kit, 8, i * 8, dstyle)
    midi.write(path, [lead, counter, comp, arp, bass, kit], bpm=150, ppq=PPQ, length=len(plan) * 8 * BAR)


def tune_results(path):
    rng = np.random.default_rng(303)
    key = 0
    prog = ["C", "F", "G", "C", "Am", "F", "G", "G", "C", "F", "G", "Am", "F", "G", "C", "C"]
    fan = [(0, 0.5), (0.5, 0.25), (0.75, 0.25), (1, 1), (2, 1), (3, 1)]
    r = [fan, [(0, 1.5), (1.5, 0.5), (2, 2)]]
    m1, prev = phrase(rng, prog[:8], r, 67, 64, 84, key, cadence=7)
    m2, prev = phrase(rng, prog[8:], r, prev, 64, 86, key, cadence=0)
    mel = m1 + shift(m2, 8 * BAR)
    trumpet = midi.Track("Trumpet", 0, 56)
    add(trumpet, mel, 104, gate=0.88)
    horns = midi.Track("Horns", 1, 61)        # brass section a third below
    add(horns, [(t, l, scale_step(p, -2, key)) for t, l, p in mel], 80, gate=0.88)
    strings = midi.Track("Strings", 2, 48)
    add(strings, chord_notes(prog, key, "pad", 55), 70, gate=1.0)
    bass = midi.Track("Bass", 3, 58)          # tuba
    add(bass, bass_line(prog, key, "roots", 36), 90, hold_last=True)
    timp = midi.Track("Timpani", 4, 47)
    tn = []
    for b, ch in enumerate(prog):
        root, _ = chord(ch, key)
        p = 41 + (root - 41) % 12
        tn += [(b * BAR, PPQ, p), (b * BAR + 2 * PPQ, PPQ, p - 5 if p - 5 >= 36 else p + 7)]
    add(timp, tn, 90)
    kit = midi.Track("Drums", 9)
    drums(kit, 16, 0, "march", fill_every=8)
    midi.write(path, [trumpet, horns, strings, bass, timp, kit], bpm=120, ppq=PPQ, length=16 * BAR)


def make():
    os.makedirs(MUSIC_DIR, exist_ok=True)
    tune_title(os.path.join(MUSIC_DIR, "Music01.mid"))
    tune_match(os.path.join(MUSIC_DIR, "Music02.mid"))
    tune_results(os.path.join(MUSIC_DIR, "Music03.mid"))


if __name__ == "__main__":
    make()
