#!/usr/bin/env python3
"""Writes Clips.swf: a library movie whose exported sprites have timelines that place,
name and remove children, for movie programs to embed; and Scenes.swf: a movie whose main
timeline has scenes and labels, as the authoring tool writes it, for movie programs to load."""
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


def move(depth, x, y=0):
    """PlaceObject2 that moves what stands at the depth."""
    return tag(26, bytes([0x01 | 0x04]) + struct.pack("<H", depth) + matrix(x, y))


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


def encoded(value):
    out = bytearray()
    while True:
        out.append((value & 0x7F) | (0x80 if value > 0x7F else 0))
        value >>= 7
        if not value:
            return bytes(out)


def scenes(records, labels):
    """DefineSceneAndFrameLabelData: (first frame, name) per scene, (frame, name) per label."""
    data = encoded(len(records)) + b"".join(encoded(f) + cstr(n) for f, n in records)
    data += encoded(len(labels)) + b"".join(encoded(f) + cstr(n) for f, n in labels)
    return tag(86, data)


def script_movie():
    """FileAttributes with the script-version-3 bit: the root is a MovieClip to scripts."""
    return tag(69, struct.pack("<I", 0x08))


def movie(tags, frames=1):
    body = rect(0, 4000, 0, 3000) + struct.pack("<HH", 24 << 8, frames) + tags
    return b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + body


def scene_movie():
    # Six frames in three scenes: "Intro" (frames 1-2, labels "hello" and "loop"), "Main"
    # (frames 3-5, labels "top", "loop" and "fin") and "End" (frame 6, no label); the scenes
    # share the label "loop", as the authoring tool allows. Each frame places a Kid named after
    # it at its own depth.
    frames = [[label("hello")], [label("loop")], [label("top")], [label("loop")], [label("fin")], []]
    for i, f in enumerate(frames):
        f.append(place(i + 1, 2, "k%d" % (i + 1), i * 200, 0))
    head = script_movie() + scenes([(0, "Intro"), (2, "Main"), (5, "End")],
                                   [(0, "hello"), (1, "loop"), (2, "top"), (3, "loop"), (4, "fin")])
    tags = head + box(1, 400, 400, (0, 0, 255)) + sprite(2, [[place(1, 1)]])
    tags += b"".join(b"".join(f) + show() for f in frames) + end()
    return movie(tags, len(frames))


def main():
    # Kid: one frame with a 20 x 20 pixel box. Clip: three frames; frame 1 places a Kid named
    # "first", frame 2 a Kid named "second" 30 pixels right and an unnamed box, frame 3 removes
    # "first". Labels "start" (frame 1) and "end" (frame 3).
    tags = box(1, 400, 400, (255, 0, 0))
    tags += sprite(2, [[place(1, 1)]])
    tags += sprite(3, [[label("start"), place(1, 2, "first")],
                       [place(2, 2, "second", 600, 0), place(3, 1, None, 0, 600)],
                       [label("end"), remove(1)]])
    # Mover: three frames; frame 1 places Kids named "touched" and "kept" at depths 1 and 2, both
    # at x = 0, and the next frames move both to 10 and 20 pixels right. Frame 3 also removes
    # "kept" and places a new Kid of that name at depth 3.
    tags += sprite(4, [[place(1, 2, "touched"), place(2, 2, "kept")],
                       [move(1, 200), move(2, 200)],
                       [move(1, 400), remove(2), place(3, 2, "kept", 400, 0)]])
    tags += export([(2, "Kid"), (3, "Clip"), (4, "Mover")])
    tags += show() + end()
    with open(sys.argv[1], "wb") as f:
        f.write(movie(tags))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as f:
            f.write(scene_movie())


if __name__ == "__main__":
    main()
