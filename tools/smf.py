"""The few pieces of a Standard MIDI File that the project's clip generators write."""
import struct


def varlen(n):
    """A variable-length quantity, as delta times are written."""
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def track(events, end):
    """events: (tick, bytes) in order; returns an MTrk chunk whose end-of-track is at `end`."""
    data, last = b"", 0
    for tick, msg in events:
        data += varlen(tick - last) + msg
        last = tick
    data += varlen(end - last) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data
