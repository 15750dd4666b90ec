#!/usr/bin/env python3
"""Where a raw 16-bit stereo recording is silent: prints the sound's first and last
moment and every silence longer than the minimum. Usage: audio_gaps.py FILE.raw [rate]
[threshold] [min-gap-ms]"""
import array
import sys


def main():
    path = sys.argv[1]
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 44100
    threshold = int(sys.argv[3]) if len(sys.argv) > 3 else 64
    min_gap = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    window = rate // 200  # 5 ms blocks
    loud = []
    for start in range(0, len(samples) // 2 - window, window):
        block = samples[2 * start:2 * (start + window)]
        loud.append(max(abs(min(block)), abs(max(block))) > threshold)
    block_ms = 1000.0 * window / rate
    peak = max((abs(s) for s in samples), default=0)
    print(f"length {len(samples) / 2 / rate:.3f} s, peak {peak}")
    if not any(loud):
        print("silent")
        return
    first = loud.index(True)
    last = len(loud) - 1 - loud[::-1].index(True)
    print(f"sound from {first * block_ms:.0f} ms to {(last + 1) * block_ms:.0f} ms")
    run = 0
    for i in range(first, last + 1):
        if not loud[i]:
            run += 1
            continue
        if run and run * block_ms >= min_gap:
            print(f"silence {run * block_ms:.0f} ms ending at {i * block_ms:.0f} ms")
        run = 0


main()
