#!/usr/bin/env python3
"""Writes the small MIDI clips that the guide's piano rolls are rendered from
(scripts/make-docs-images.sh plays each through the plug-in with halcyra-host).

All at 120 BPM in 4/4, 480 ticks per quarter note, one track of notes after the tempo track.
Notes struck together are written in the order given, which is the order the plug-in hears
them ("Come suoni" plays them so).

Usage: tools/docs/make_inputs.py [FOLDER]   (default: next to this script)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from smf import track  # noqa: E402

PPQ = 480
BEAT = PPQ
BAR = 4 * BEAT
BPM = 120
VELOCITY = 100

# name: (length in bars, [(start beat, length in beats, [notes in the order struck])])
CLIPS = {
    # A C major triad held for two bars, struck E, C, G.
    "c-major-chord": (2, [(0, 8, [64, 60, 67])]),
    # Short chords for hold: C major for one beat, then F major on bar 2 for one beat.
    "short-chords": (2, [(0, 1, [60, 64, 67]), (4, 1, [65, 69, 72])]),
    # Single notes for the key function, a bar each: the tonic, then another degree.
    "single-c-then-d": (2, [(0, 4, [60]), (4, 4, [62])]),
    "single-a-then-e": (2, [(0, 4, [57]), (4, 4, [64])]),
    "single-d-then-g": (2, [(0, 4, [62]), (4, 4, [67])]),
    "single-e-then-c": (2, [(0, 4, [64]), (4, 4, [60])]),
}


def clip(bars, chords):
    tempo = 60_000_000 // BPM
    conductor = [
        (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),  # 4/4
    ]
    notes = []
    for order, (start, length, pitches) in enumerate(chords):
        on, off = start * BEAT, (start + length) * BEAT
        notes += [(on, 1, order, i, bytes([0x90, n, VELOCITY])) for i, n in enumerate(pitches)]
        notes += [(off, 0, order, i, bytes([0x80, n, 0])) for i, n in enumerate(pitches)]
    # Note-offs first at a shared instant; notes struck together keep their order.
    notes.sort(key=lambda e: e[:4])
    end = bars * BAR
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ)
    return header + track(conductor, end) + track([(e[0], e[4]) for e in notes], end)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, (bars, chords) in CLIPS.items():
        with open(os.path.join(folder, name + ".mid"), "wb") as f:
            f.write(clip(bars, chords))


if __name__ == "__main__":
    main()
