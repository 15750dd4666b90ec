#!/usr/bin/env python3
"""A small looping test tune: 16 notes a quarter of a second apart at 120 beats a minute
(4 s), each sounding for half its slot so that every note is followed by a short silence,
except the last: the end of track comes right after its note-off, so a clean loop has no
silence there at all. Usage: make_test_midi.py OUT.mid [notes]"""
import struct
import sys


def var_length(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def main():
    path = sys.argv[1]
    notes = int(sys.argv[2]) if len(sys.argv) > 2 else 16
    ppq = 480
    track = bytearray()
    track += var_length(0) + bytes([0xFF, 0x51, 3]) + (500000).to_bytes(3, "big")
    track += var_length(0) + bytes([0xC0, 16])  # organ: no ringing tail to hide a gap
    scale = [60, 62, 64, 65, 67, 69, 71, 72]
    slot = ppq // 2
    for i in range(notes):
        key = scale[i % len(scale)]
        rest = 0 if i == 0 else slot // 2
        track += var_length(rest) + bytes([0x90, key, 100])
        track += var_length(slot // 2) + bytes([0x80, key, 0])
    track += var_length(0) + bytes([0xFF, 0x2F, 0])
    data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq) + b"MTrk" + struct.pack(">I", len(track)) + track
    with open(path, "wb") as f:
        f.write(data)


main()
