#!/usr/bin/env python3
"""How loud each General MIDI program sounds in each installed soundfont, and how much
of it cancels when left and right are summed: a guide for choosing instruments that
sound alike whichever soundfont a player has.

    tools/measure/program_survey.py [PROGRAM ...]

Each program plays the same phrase (a rising arpeggio and a held triad around middle C,
velocity 100, channel volume 100) through FluidSynth at the game's settings; the table
gives integrated loudness per soundfont, the difference between them and the mono loss."""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "art"))
import asset_report as R  # noqa: E402
import loudness as L  # noqa: E402


def phrase_midi(path, program):
    ppq = 480
    ev = bytearray()
    ev += b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")
    ev += bytes([0, 0xC0, program, 0, 0xB0, 7, 100])
    notes = [60, 64, 67, 72, 67, 64]
    for p in notes:
        ev += bytes([0, 0x90, p, 100]) + R._vlq(ppq // 2) + bytes([0x80, p, 0])
    ev += bytes([0, 0x90, 60, 100, 0, 0x90, 64, 100, 0, 0x90, 67, 100])
    ev += R._vlq(4 * ppq) + bytes([0x80, 60, 0, 0, 0x80, 64, 0, 0, 0x80, 67, 0])
    ev += b"\x00\xff\x2f\x00"
    data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq) + b"MTrk" + struct.pack(">I", len(ev)) + bytes(ev)
    open(path, "wb").write(data)


def measure(program, work):
    mid = os.path.join(work, "p.mid")
    phrase_midi(mid, program)
    out = {}
    for name, font in R.SOUNDFONTS:
        if not os.path.exists(font):
            continue
        raw = os.path.join(work, "p.raw")
        R.render_cli(mid, font, raw)
        f = R.tune_figures(raw, 7.0)
        f.pop("signal")
        out[name] = f
    return out


def main():
    progs = [int(a) for a in sys.argv[1:]] or list(range(128))
    work = tempfile.mkdtemp()
    names = [n for n, f in R.SOUNDFONTS if os.path.exists(f)]
    print("prog " + " ".join("%-10s %-6s" % (n, "mono") for n in names) + " difference")
    for p in progs:
        m = measure(p, work)
        cols = " ".join("%-10.1f %-6.1f" % (m[n]["lufs"], m[n]["mono_loss"]) for n in names)
        diff = m[names[1]]["lufs"] - m[names[0]]["lufs"] if len(names) > 1 else float("nan")
        print("%-4d %s %+.1f" % (p, cols, diff), flush=True)


if __name__ == "__main__":
    main()
