"""A small standard MIDI file writer (format 1, one conductor track)."""
import struct


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, name, channel=0, program=None):
        self.name = name
        self.channel = channel
        self.program = program
        self.events = []  # (tick, order, bytes)

    def note(self, tick, length, pitch, velocity=96):
        ch = self.channel
        self.events.append((tick, 1, bytes([0x90 | ch, pitch, velocity])))
        self.events.append((tick + length, 0, bytes([0x80 | ch, pitch, 0])))

    def control(self, tick, number, value):
        self.events.append((tick, 0, bytes([0xB0 | self.channel, number, value])))

    def chunk(self):
        head = [(0, -2, b"\xff\x03" + vlq(len(self.name)) + self.name.encode("ascii"))]
        if self.program is not None:
            head.append((0, -1, bytes([0xC0 | self.channel, self.program])))
        evs = sorted(head + self.events, key=lambda e: (e[0], e[1]))
        data = bytearray()
        now = 0
        for tick, _, payload in evs:
            data += vlq(tick - now) + payload
            now = tick
        # the track ends right at its last event: nothing trails the last note-off
        data += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def write(path, tracks, bpm, ppq=480, length=None, numerator=4):
    """Write a format 1 file; the conductor track holds tempo and metre and
    ends at `length` ticks (the loop length)."""
    tempo = int(round(60_000_000 / bpm))
    cond = bytearray()
    cond += b"\x00\xff\x03" + vlq(9) + b"Conductor"
    cond += b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big")
    cond += b"\x00\xff\x58\x04" + bytes([numerator, 2, 24, 8])
    cond += vlq(length or 0) + b"\xff\x2f\x00"
    chunks = [b"MTrk" + struct.pack(">I", len(cond)) + bytes(cond)]
    chunks += [t.chunk() for t in tracks]
    head = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), ppq)
    with open(path, "wb") as f:
        f.write(head + b"".join(chunks))
