#!/usr/bin/env python3
"""Writes Clips.swf: a library movie whose exported sprites have timelines that place,
name and remove children, for movie programs to embed."""
import struct
import sys


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, width):
        for i in range(width - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = self.n = 0

    def signed(self, value, width):
        self.put(value & ((1 << width) - 1), width)

    def done(self):
        if self.n:
            self.put(0, 8 - self.n)
        return bytes(self.out)


def width_for(*values):
    w = 1
    for v in values:
        while not (-(1 << (w - 1)) <= v < (1 << (w - 1))):
            w += 1
    return w


def rect(x1, x2, y1, y2):
    b = Bits()
    w = width_for(x1, x2, y1, y2)
    b.put(w, 5)
    for v in (x1, x2, y1, y2):
        b.signed(v, w)
    return b.done()


def matrix(tx, ty):
    b = Bits()
    b.put(0, 1)
    b.put(0, 1)
    w = width_for(tx, ty)
    b.put(w, 5)
    b.signed(tx, w)
    b.signed(ty, w)
    return b.done()


def tag(code, data=b""):
    if len(data) < 63:
        return struct.pack("<H", (code << 6) | len(data)) + data
    return struct.pack("<HI", (code << 6) | 0x3F, len(data)) + data


def cstr(text):
    return text.encode() + b"\0"


def box(char_id, w, h, rgb):
    """DefineShape: a filled w x h rectangle at the origin (twips)."""
    styles = bytes([1, 0x00]) + bytes(rgb) + bytes([0])
    b = Bits()
    b.put(1, 4)
    b.put(0, 4)
    # Style change: fill style 1, move to (0, 0).
    b.put(0, 1)
    b.put(0b00101, 5)
    b.put(1, 5)
    b.signed(0, 1)
    b.signed(0, 1)
    b.put(1, 1)
    for dx, dy in ((w, 0), (0, h), (-w, 0), (0, -h)):
        nb = width_for(dx, dy)
        b.put(1, 1)
        b.put(1, 1)
        b.put(max(nb, 2) - 2, 4)
        b.put(0, 1)
        b.put(1 if dx == 0 else 0, 1)
        b.signed(dy if dx == 0 else dx, max(nb, 2))
    b.put(0, 6)
    return tag(2, struct.pack("<H", char_id) + rect(0, w, 0, h) + styles + b.done())


def place(depth, char_id, name=None, x=0, y=0):
    flags = 0x02 | 0x04 | (0x20 if name else 0)
    data = bytes([flags]) + struct.pack("<HH", depth, char_id) + matrix(x, y)
    if name:
        data += cstr(name)
    return tag(26, data)


def remove(depth):
    return tag(28, struct.pack("<H", depth))


def label(name):
    return tag(43, cstr(name))


def show():
    return tag(1)


def end():
    return tag(0)


def sprite(char_id, frames):
    body = b"".join(b"".join(f) + show() for f in frames) + end()
    return tag(39, struct.pack("<HH", char_id, len(frames)) + body)


def export(symbols):
    data = struct.pack("<H", len(symbols))
    for char_id, name in symbols:
        data += struct.pack("<H", char_id) + cstr(name)
    return tag(56, data)


def movie(tags, frames=1):
    body = rect(0, 4000, 0, 3000) + struct.pack("<HH", 24 << 8, frames) + tags
    return b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + body


def main():
    # Kid: one frame with a 20 x 20 pixel box. Clip: three frames; frame 1 places a Kid named
    # "first", frame 2 a Kid named "second" 30 pixels right and an unnamed box, frame 3 removes
    # "first". Labels "start" (frame 1) and "end" (frame 3).
    tags = box(1, 400, 400, (255, 0, 0))
    tags += sprite(2, [[place(1, 1)]])
    tags += sprite(3, [[label("start"), place(1, 2, "first")],
                       [place(2, 2, "second", 600, 0), place(3, 1, None, 0, 600)],
                       [label("end"), remove(1)]])
    tags += export([(2, "Kid"), (3, "Clip")])
    tags += show() + end()
    with open(sys.argv[1], "wb") as f:
        f.write(movie(tags))


if __name__ == "__main__":
    main()
