"""The three tunes: Music01 (title and menus), Music02 (the match),
Music03 (results), written as General MIDI standard MIDI files.

Music01 and Music03 are written out by hand around a hook that comes back; the
match tune's melodies come from a seeded generator that works in phrases (chord
tones on the strong beats, scale steps between, a cadence at the end of each
phrase). Every part stays in its tune's key.

The instruments are ones that sound alike, in level and in stereo, with both
soundfonts Debian ships (TimGM6mb and FluidR3; tools/measure/program_survey.py
compares them), and each part's channel volume sets the mix, so that no tune
clips and the three play at about the same loudness whichever is installed
(tools/measure/asset_report.py measures it)."""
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


def rubs(p, pcs):
    """Whether pitch p lies a semitone from one of the chord's pitch classes."""
    return any((p - pc) % 12 in (1, 11) for pc in pcs)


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
                # a passing note a semitone off a chord tone rubs against the
                # harmony under it: go one step further, or onto a chord tone
                if rubs(p, pcs):
                    p = scale_step(p, direction, key)
                    if rubs(p, pcs) or not low <= p <= high:
                        p = pick_tone(rng, prev, pcs, low, high, direction)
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


# ------------------------------------------------------------------ writing by hand

NAMED = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6,
         "Gb": 6, "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def pitch(name):
    """MIDI note number of a name like 'C5' or 'F#4' (C4 is 60)."""
    return 12 * (int(name[-1]) + 1) + NAMED[name[:-1]]


def written(bars, start_bar=0):
    """Notes (tick, length, pitch) of bars written as [(name or None, beats), ...]."""
    out = []
    for b, bar in enumerate(bars):
        pos = 0.0
        for name, beats in bar:
            if name:
                out.append((int((start_bar + b) * BAR + pos * PPQ), int(beats * PPQ), pitch(name)))
            pos += beats
        assert abs(pos - 4) < 1e-9, ("bar of %s beats" % pos, bar)
    return out


def chart(bars, key=0):
    """A chord chart, one entry a bar: a chord name, or [(name, beats), ...] for a bar
    that changes. Returns (tick, length, root, pitch classes) for every chord."""
    out = []
    for b, bar in enumerate(bars):
        items = [(bar, 4)] if isinstance(bar, str) else bar
        pos = 0.0
        for name, beats in items:
            root, pcs = chord(name, key)
            out.append((int(b * BAR + pos * PPQ), int(beats * PPQ), root, pcs))
            pos += beats
        assert abs(pos - 4) < 1e-9, bar
    return out


def chart_pad(ch, base=55, top=None):
    """Each chord held, voiced close above base (the highest note below top if given)."""
    out = []
    for t, l, root, pcs in ch:
        voicing = sorted(base + (pc - base) % 12 for pc in pcs)
        if top is not None:
            voicing = [p - 12 if p >= top else p for p in voicing]
        out += [(t, l, p) for p in voicing]
    return out


def chart_offbeats(ch, base=60):
    """The chord on the off-beats, as a guitar or keys would comp."""
    out = []
    for t, l, root, pcs in ch:
        voicing = sorted(base + (pc - base) % 12 for pc in pcs)
        for k in range(int(l // PPQ)):
            out += [(t + k * PPQ + PPQ // 2, PPQ // 2, p) for p in voicing]
    return out


def chart_walk(ch, key, base=36):
    """A walking bass: root, third, fifth and a step towards the next chord."""
    out = []
    for i, (t, l, root, pcs) in enumerate(ch):
        r = base + (root - base) % 12
        third = r + (pcs[1] - root) % 12
        fifth = r + 7
        nxt = ch[(i + 1) % len(ch)][2]
        nr = base + (nxt - base) % 12
        # a scale step onto the next root, from below or above
        approach = scale_step(nr, -1, key) if nr > r else scale_step(nr, 1, key) if nr < r else fifth
        line = [r, third, fifth, approach] if l >= 4 * PPQ else [r, fifth][:max(1, l // PPQ)]
        if l >= 4 * PPQ:
            out += [(t + k * PPQ, PPQ, line[k]) for k in range(4)]
        else:
            step = l // len(line)
            out += [(t + k * step, step, p) for k, p in enumerate(line)]
    return out


def chart_roots(ch, base=36, split=True):
    """The bass on each chord's root (and its fifth on the half bar)."""
    out = []
    for t, l, root, pcs in ch:
        r = base + (root - base) % 12
        if split and l >= 4 * PPQ:
            out += [(t, 2 * PPQ, r), (t + 2 * PPQ, 2 * PPQ, r + 7 if r + 7 < 55 else r)]
        else:
            out.append((t, l, r))
    return out


def chart_arp(ch, base=60, step=PPQ // 2):
    """Chord tones rising and falling in even notes."""
    out = []
    for t, l, root, pcs in ch:
        voicing = sorted(base + (pc - base) % 12 for pc in pcs)
        seq = voicing + [voicing[0] + 12] + voicing[::-1][1:]
        for k in range(int(l // step)):
            out.append((t + k * step, step, seq[k % len(seq)]))
    return out


def harmonise(mel, ch, below=(3, 4, 8, 9)):
    """A second part under the melody: for each note the nearest chord tone a third
    or a sixth below it, taken from the chord sounding when the note starts."""
    out = []
    for t, l, p in mel:
        pcs = next(c[3] for c in ch if c[0] <= t < c[0] + c[1])
        cands = [p - d for d in below if (p - d) % 12 in pcs]
        out.append((t, l, cands[0] if cands else p - 12))
    return out


def volumes(track, volume, gain_db=0.0, reverb=None):
    """Channel volume (and reverb send) at the start: the mix's fader. gain_db moves
    the whole tune (General MIDI volume is 40 log10(v / 127) dB)."""
    track.control(0, 7, int(min(127, round(volume * 10 ** (gain_db / 40)))))
    if reverb is not None:
        track.control(0, 91, reverb)


# ------------------------------------------------------------------ the tunes

# The hook of the title tune: two bars over C and A minor, heard at bars 1, 5 and 13.
TITLE_HOOK = [
    [("G4", 0.5), ("C5", 0.5), ("E5", 1), ("C5", 0.5), ("D5", 0.5), ("E5", 1)],
    [("A4", 0.5), ("C5", 0.5), ("E5", 1), ("G5", 1.5), ("E5", 0.5)],
]


TITLE_GAIN = -0.5


def tune_title(path):
    """Music01, the title and the menus: 16 bars at 112 beats a minute in C major,
    A A' B A'' around the hook. The last bar sits on G7 and runs down to the hook's
    first note, so each pass leads into the next instead of ending."""
    key = 0
    chords = ["C", "Am", "F", "G", "C", "Am", "Dm", "G",
              "F", "G", "Em", "Am", "C", "Am", "F", "G7"]
    ch = chart(chords, key)
    mel_bars = (
        TITLE_HOOK
        + [[("F5", 1), ("E5", 0.5), ("D5", 0.5), ("C5", 1), ("A4", 1)],
           [("B4", 1), ("D5", 1), ("G4", 2)]]
        + TITLE_HOOK
        + [[("F5", 0.5), ("E5", 0.5), ("D5", 1), ("A4", 1), ("D5", 1)],
           [("B4", 1), ("G4", 1), ("D5", 2)]]
        # B: longer notes, higher, a step away from the hook
        + [[("A5", 1.5), ("G5", 0.5), ("F5", 1), ("C5", 1)],
           [("D5", 1.5), ("E5", 0.5), ("F5", 1), ("D5", 1)],
           [("E5", 1.5), ("D5", 0.5), ("E5", 1), ("G5", 1)],
           [("A5", 2), ("G5", 1), ("E5", 1)]]
        + TITLE_HOOK
        + [[("F5", 1), ("E5", 0.5), ("D5", 0.5), ("C5", 1), ("A4", 1)],
           # the turn back to the top: down the dominant seventh to the hook's G
           [("G4", 0.5), ("B4", 0.5), ("D5", 0.5), ("F5", 0.5), ("E5", 0.5), ("D5", 0.5), ("B4", 0.5), ("A4", 0.5)]]
    )
    mel = written(mel_bars)
    g = TITLE_GAIN
    lead = midi.Track("Melody", 0, 79)        # ocarina
    volumes(lead, 84, g)
    add(lead, mel, 96)
    echo = midi.Track("Xylophone", 1, 13)     # doubling the melody for its attack
    volumes(echo, 100, g)
    add(echo, mel, 80, gate=0.95)
    comp = midi.Track("Keys", 2, 24)          # nylon guitar on the off-beats
    volumes(comp, 96, g)
    add(comp, chart_offbeats(ch, 57), 74)
    bass = midi.Track("Bass", 3, 33)          # fingered bass walking
    volumes(bass, 84, g)
    add(bass, chart_walk(ch, key, 36), 92, hold_last=True)
    kit = midi.Track("Drums", 9)
    volumes(kit, 96, g)
    drums(kit, 16, 0, "soft", fill_every=0, crash_first=False)
    midi.write(path, [lead, echo, comp, bass, kit], bpm=112, ppq=PPQ, length=16 * BAR)


MATCH_GAIN = -3.3


def tune_match(path):
    """Music02, the match: 56 bars at 150 beats a minute in D major, every part in
    the one key (the chord names below are C-relative and moved to D)."""
    rng = np.random.default_rng(202)
    key = 2  # D major
    prog = {
        "A": ["C", "Am", "F", "G", "C", "Am", "Dm", "G"],
        "B": ["F", "G", "Em", "Am", "F", "G", "C", "C"],
        "C": ["Am", "F", "C", "G", "Am", "F", "Dm", "G"],
    }
    rhythm = {
        "A": [[(0, 0.5), (0.5, 0.5), (1, 0.5), (1.5, 0.5), (2, 1), (3, 0.5), (3.5, 0.5)], [(0, 1), (1, 0.5), (1.5, 1.5), (3, 1)]],
        "B": [[(0, 1.5), (1.5, 0.5), (2, 0.5), (2.5, 0.5), (3, 1)], [(0, 0.5), (0.5, 1), (1.5, 0.5), (2, 2)]],
        "C": [[(0, 0.5), (0.75, 0.25), (1, 0.5), (1.5, 0.5), (2.5, 0.5), (3, 1)]],
    }
    # sections: melody, drums, keys style, bass style; the fourth A ("A2") is the
    # climb near the end: the brass doubles the lead a third below
    plan = [("A", "drive", "offbeat", "octaves"), ("B", "drive", "stabs", "walk"),
            ("A", "drive", "arp", "octaves"), ("C", "half", "pad", "roots"),
            ("B", "drive", "stabs", "octaves"), ("A2", "drive", "arp", "octaves"),
            ("A", "drive", "offbeat", "octaves")]
    g = MATCH_GAIN
    lead = midi.Track("Lead", 0, 64)          # soprano sax
    volumes(lead, 96, g)
    counter = midi.Track("Brass", 1, 60)      # horn answering
    volumes(counter, 84, g)
    comp = midi.Track("Keys", 2, 7)           # clavinet
    volumes(comp, 110, g)
    arp = midi.Track("Arpeggio", 4, 10)       # music box
    volumes(arp, 112, g)
    bass = midi.Track("Bass", 3, 33)          # fingered bass
    volumes(bass, 100, g)
    kit = midi.Track("Drums", 9)
    volumes(kit, 88, g)
    melodies = {}
    prev = 74
    for name in ("A", "B", "C"):
        ch = prog[name]
        rh = rhythm[name]
        m1, prev = phrase(rng, ch[:4], rh, prev, 69, 88, key)
        m2, prev = phrase(rng, ch[4:], rh, prev, 69, 88, key, cadence=key if name != "C" else key + 7)
        melodies[name] = m1 + shift(m2, 4 * BAR)
    melodies["A2"] = melodies["A"]
    for i, (name, dstyle, cstyle, bstyle) in enumerate(plan):
        t0 = i * 8 * BAR
        ch = prog["A" if name == "A2" else name]
        mel = melodies[name]
        if i == 2:
            # the second A is answered by the horn a sixth below
            add(counter, shift([(t, l, scale_step(p, -5, key)) for t, l, p in mel], t0), 72)
        if name == "A2":
            add(counter, shift([(t, l, scale_step(p, -2, key)) for t, l, p in mel], t0), 78)
        if name == "C":
            # the break: the lead rests for four bars while the arpeggio carries on
            mel = [n for n in mel if n[0] >= 4 * BAR]
        add(lead, shift(mel, t0), 100, gate=0.85)
        add(comp, shift(chord_notes(ch, key, cstyle, 60), t0), 64)
        add(arp, shift(chord_notes(ch, key, "arp", 72), t0), 56 if name != "C" else 70)
        add(bass, shift(bass_line(ch, key, bstyle), t0), 96, hold_last=(i == len(plan) - 1))
        drums(kit, 8, i * 8, dstyle)
    midi.write(path, [lead, counter, comp, arp, bass, kit], bpm=150, ppq=PPQ, length=len(plan) * 8 * BAR)


# The results: bars 3 to 7 carry the fanfare (sound 177, which starts two bars in),
# so their chords are the fanfare's.
RESULTS_CHORDS = (["C", "C", "C", [("C", 2), ("Am", 2)], [("F", 1), ("G", 3)],
                   [("C", 2), ("F", 0.5), ("G", 0.5), ("C", 1)], "C", "G7"]
                  + ["C", "F", "G", "C", "C", "F", [("Dm", 2), ("G", 2)], "G7"])
RESULTS_HOOK = [
    [("C5", 0.75), ("C5", 0.25), ("E5", 0.5), ("G5", 0.5), ("C6", 1.5), ("G5", 0.5)],
    [("A5", 0.75), ("A5", 0.25), ("G5", 0.5), ("F5", 0.5), ("A5", 1), ("C6", 1)],
]


RESULTS_GAIN = -0.8


def tune_results(path):
    """Music03, the results: 16 bars at 120 beats a minute in C major. The first
    eight are a quiet opening (a choir, a horn chorale, bass and timpani) under the
    spoken winner and the fanfare; the second eight are the trumpet tune around its
    hook, and its last bar turns on G7 back to the quiet top."""
    key = 0
    ch = chart(RESULTS_CHORDS, key)
    opening = [c for c in ch if c[0] < 8 * BAR]
    full = [c for c in ch if c[0] >= 8 * BAR]
    tune = written(
        RESULTS_HOOK
        + [[("B5", 0.75), ("A5", 0.25), ("G5", 0.5), ("F5", 0.5), ("D5", 1), ("G5", 1)],
           [("E5", 1), ("C5", 0.5), ("D5", 0.5), ("E5", 1), ("G4", 1)]]
        + RESULTS_HOOK
        + [[("F5", 0.75), ("E5", 0.25), ("D5", 0.5), ("F5", 0.5), ("G5", 1), ("B5", 1)],
           [("D6", 1), ("B5", 0.5), ("G5", 0.5), ("F5", 1), ("D5", 1)]],
        start_bar=8)
    g = RESULTS_GAIN
    trumpet = midi.Track("Trumpet", 0, 56)
    volumes(trumpet, 100, g)
    add(trumpet, tune, 104, gate=0.88)
    horns = midi.Track("Horns", 1, 60)        # French horns: a third or sixth below
    volumes(horns, 76, g)
    add(horns, harmonise(tune, ch), 84, gate=0.88)
    # the opening's horn chorale: one long chord tone a bar, soft
    chorale = [("E4", 4), ("G4", 4), ("E4", 4), ("E4", 2), ("E4", 2), ("F4", 1), ("D4", 3),
               ("E4", 2), ("F4", 1), ("E4", 1), ("E4", 4), ("D4", 2), ("F4", 2)]
    pos, cn = 0.0, []
    for nm, beats in chorale:
        cn.append((int(pos * PPQ), int(beats * PPQ), pitch(nm)))
        pos += beats
    add(horns, cn, 50, gate=0.97)
    choir = midi.Track("Choir", 2, 52)        # choir aahs, the pad
    volumes(choir, 80, g)
    add(choir, chart_pad(opening, 55), 46, gate=1.0)
    add(choir, chart_pad(full, 55), 64, gate=1.0)
    bass = midi.Track("Bass", 3, 43)          # contrabass
    volumes(bass, 96, g)
    add(bass, chart_roots(opening, 36, split=False), 64)
    add(bass, chart_roots(full, 36), 92, hold_last=True)
    timp = midi.Track("Timpani", 4, 47)
    volumes(timp, 96, g)
    tn = []
    for t, l, root, pcs in ch:
        p = 41 + (root - 41) % 12
        soft = t < 8 * BAR
        tn.append((t, PPQ, p, 58 if soft else 92))
        if l >= 4 * PPQ and not soft:
            tn.append((t + 2 * PPQ, PPQ, p - 5 if p - 5 >= 36 else p + 7, 84))
    # a roll in the eighth bar leads the full band in
    for k in range(8):
        tn.append((7 * BAR + k * PPQ // 2, PPQ // 2, 43, 50 + 6 * k))
    for t, l, p, v in tn:
        timp.note(t, l, p, v)
    kit = midi.Track("Drums", 9)
    volumes(kit, 90, g)
    drums(kit, 8, 8, "march", fill_every=8)
    midi.write(path, [trumpet, horns, choir, bass, timp, kit], bpm=120, ppq=PPQ, length=16 * BAR)


def make():
    os.makedirs(MUSIC_DIR, exist_ok=True)
    tune_title(os.path.join(MUSIC_DIR, "Music01.mid"))
    tune_match(os.path.join(MUSIC_DIR, "Music02.mid"))
    tune_results(os.path.join(MUSIC_DIR, "Music03.mid"))


if __name__ == "__main__":
    make()
