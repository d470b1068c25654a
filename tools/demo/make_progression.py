#!/usr/bin/env python3
"""Writes progression.mid, the demo song that scripts/main.sh renders through the plug-in.

Eight bars at 110 BPM in 4/4, 480 ticks per quarter note: four bars of held triads
(C, A minor, F, G), then four bars of single roots (C, A, D, G), which the key presets turn
into the chords of their degrees. Each chord or note lasts one bar and is released exactly on
the next bar line, where the next one is struck.

Usage: tools/demo/make_progression.py [OUT.mid]   (default: next to this script)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from smf import track  # noqa: E402

PPQ = 480
BAR = 4 * PPQ
BPM = 110

CHORDS = [
    [60, 64, 67],  # C
    [57, 60, 64],  # A minor
    [53, 57, 60],  # F
    [55, 59, 62],  # G
    [60],          # C alone
    [57],          # A alone
    [62],          # D alone
    [55],          # G alone
]
VELOCITIES = [96, 88, 92, 100, 96, 88, 92, 100]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "progression.mid")

    tempo = 60_000_000 // BPM
    conductor = [
        (0, b"\xff\x03" + bytes([len(b"Tempo")]) + b"Tempo"),
        (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),  # 4/4
    ]

    name = b"Progressione"
    notes = [(0, b"\xff\x03" + bytes([len(name)]) + name)]
    for bar, (chord, velocity) in enumerate(zip(CHORDS, VELOCITIES)):
        start, end = bar * BAR, (bar + 1) * BAR
        # Note-offs of the bar before come first at a shared bar line.
        notes += [(start, bytes([0x90, n, velocity])) for n in chord]
        notes += [(end, bytes([0x80, n, 0])) for n in chord]
    notes.sort(key=lambda e: (e[0], 0 if e[1][0] == 0x80 else 1))

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ)
    with open(out, "wb") as f:
        end = len(CHORDS) * BAR
        f.write(header + track(conductor, end) + track(notes, end))


if __name__ == "__main__":
    main()
