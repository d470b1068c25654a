#!/usr/bin/env python3
"""Draws the studio's gold wordmark and writes it as resources/studio_logo.png.

963 x 232 pixels, 8-bit RGBA on a transparent ground. Only the standard library is used,
so the logo can be remade anywhere: python3 tools/build/make_logo.py [output.png]

The letters are stroked polylines on a simple grid; each pixel's coverage comes from its
distance to the nearest stroke, which gives smooth edges without a drawing library.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 963, 232


def arc(cx, cy, rx, ry, start_deg, end_deg, steps=24):
    return [(cx + rx * math.sin(math.radians(a)), cy - ry * math.cos(math.radians(a)))
            for a in (start_deg + (end_deg - start_deg) * i / steps for i in range(steps + 1))]


# Glyphs on a 0..1 square (x right, y down), each a list of polylines.
GLYPHS = {
    "W": [[(0.0, 0.0), (0.22, 1.0), (0.5, 0.28), (0.78, 1.0), (1.0, 0.0)]],
    "E": [[(0.9, 0.0), (0.05, 0.0), (0.05, 1.0), (0.9, 1.0)], [(0.05, 0.5), (0.7, 0.5)]],
    "X": [[(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0), (0.0, 1.0)]],
    "O": [arc(0.5, 0.5, 0.5, 0.5, 0, 360, 48)],
    "A": [[(0.0, 1.0), (0.5, 0.0), (1.0, 1.0)], [(0.22, 0.62), (0.78, 0.62)]],
    "U": [[(0.05, 0.0), (0.05, 0.55)] + arc(0.5, 0.55, 0.45, 0.45, 270, 90, 24) + [(0.95, 0.0)]],
    "D": [[(0.05, 0.0), (0.05, 1.0), (0.45, 1.0)] + arc(0.45, 0.5, 0.5, 0.5, 180, 0, 24) + [(0.05, 0.0)]],
    "I": [[(0.5, 0.0), (0.5, 1.0)]],
}


def layout(text, x0, y0, width, height, advance, thickness):
    """Segments and stroke half-width for a line of capitals in width x height boxes."""
    segments = []
    x = x0
    for ch in text:
        if ch != " ":
            for line in GLYPHS[ch]:
                pts = [(x + px * width, y0 + py * height) for px, py in line]
                segments += [(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
        x += advance
    return segments, thickness / 2.0


def distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


def coverage_map():
    cover = [[0.0] * WIDTH for _ in range(HEIGHT)]
    # The editor shows the logo 32 pixels high, a seventh of this size: the small line's
    # letters come out 8 pixels high with strokes of nearly 2, and the rules as hairlines.
    strokes = [
        layout("WEXO", 48, 14, 160, 110, 228, 22),  # the wordmark
        layout("AUDIO", 299, 159, 44, 58, 80, 13),  # the small line under it
        ([((48, 188), (278, 188)), ((685, 188), (915, 188))], 6),  # rules either side
    ]
    for segments, half in strokes:
        for a, b in segments:
            # Only the pixels near this segment can be touched by it.
            x_lo = int(max(0, min(a[0], b[0]) - half - 2))
            x_hi = int(min(WIDTH - 1, max(a[0], b[0]) + half + 2))
            y_lo = int(max(0, min(a[1], b[1]) - half - 2))
            y_hi = int(min(HEIGHT - 1, max(a[1], b[1]) + half + 2))
            for y in range(y_lo, y_hi + 1):
                row = cover[y]
                for x in range(x_lo, x_hi + 1):
                    c = half + 0.5 - distance(x + 0.5, y + 0.5, a, b)
                    if c > row[x]:
                        row[x] = min(1.0, c)
    return cover


def gold(y):
    """A warm vertical gradient, light at the top, deeper at the bottom."""
    t = y / (HEIGHT - 1)
    top, bottom = (0xf6, 0xd2, 0x7a), (0xc0, 0x86, 0x2a)
    return tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3))


def png_bytes(cover):
    raw = bytearray()
    for y, row in enumerate(cover):
        r, g, b = gold(y)
        raw.append(0)  # filter: none
        for c in row:
            a = round(max(0.0, c) * 255)
            raw += bytes((r, g, b, a)) if a else b"\0\0\0\0"

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "studio_logo.png"
    out.write_bytes(png_bytes(coverage_map()))
    print(f"wrote {out} ({out.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
