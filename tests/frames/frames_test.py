#!/usr/bin/python3
"""gridmosa-convert --frames against Pillow's own compositing of the same GIFs.

Each animated GIF here is written byte by byte, so that it holds exactly the
disposal methods, transparent indices, colour tables, interlacing and frame
places it is meant to. Every map of every frame must hold, pixel for pixel,
the colour Pillow shows there (reduced to the map's 5 bits a channel), and
with -k alpha be transparent exactly where Pillow's alpha is 0.

Pillow reads a few things its own way, which the animations here keep clear
of: a frame with no disposal method given keeps the method of the one before;
a first frame that does not cover the screen is filled with index 0; a frame
reaching past the screen grows it.

Usage: frames_test.py GRIDMOSA-CONVERT
"""

import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

CONVERTER = None


def lzw_codes(indices):
    """The indices as 9-bit LZW codes (minimum code size 8), cleared often
    enough that the code width never grows: plain to write, valid to read."""
    clear, end = 256, 257
    codes = [clear]
    since_clear = 0
    for index in indices:
        if since_clear == 250:
            codes.append(clear)
            since_clear = 0
        codes.append(index)
        since_clear += 1
    codes.append(end)
    packed = bytearray()
    bits = count = 0
    for code in codes:
        bits |= code << count
        count += 9
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits & 0xFF)
    blocks = bytearray()
    for at in range(0, len(packed), 255):
        chunk = packed[at:at + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([8]) + blocks + b"\0"


def colour_table(colours):
    """A table of 256 RGB entries (the size its flags give), padded with black."""
    table = bytearray()
    for colour in colours:
        table += bytes(colour)
    return bytes(table) + bytes(3 * (256 - len(colours)))


def interlaced_order(height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows += range(start, height, step)
    return rows


def gif_file(width, height, palette, background, frames):
    """frames: dicts of left, top, width, height, indices (row by row),
    disposal (1 to 3), transparent (index or None), local (a table or None)
    and interlaced."""
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF7, background, 0)
    out += colour_table(palette)
    for frame in frames:
        transparent = frame["transparent"]
        flags = (frame["disposal"] << 2) | (1 if transparent is not None else 0)
        out += bytes([0x21, 0xF9, 4, flags, 5, 0, transparent or 0, 0])
        packed = 0
        if frame["local"] is not None:
            packed |= 0x87
        if frame["interlaced"]:
            packed |= 0x40
        out += b"," + struct.pack("<HHHHB", frame["left"], frame["top"], frame["width"],
                                  frame["height"], packed)
        if frame["local"] is not None:
            out += colour_table(frame["local"])
        rows = [frame["indices"][y * frame["width"]:(y + 1) * frame["width"]]
                for y in range(frame["height"])]
        if frame["interlaced"]:
            rows = [rows[y] for y in interlaced_order(frame["height"])]
        out += lzw_codes([index for row in rows for index in row])
    out += b";"
    return bytes(out)


def random_animation(rng, with_alpha):
    """A GIF of 4 to 7 frames over a screen of up to 40 x 30, each frame's
    disposal, place, transparency and table drawn at random."""
    width, height = rng.randint(8, 40), rng.randint(6, 30)
    palette = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(16)]
    background = rng.randrange(16)
    frames = []
    for number in range(rng.randint(4, 7)):
        if number == 0:
            left, top, w, h = 0, 0, width, height
        else:
            w, h = rng.randint(1, width), rng.randint(1, height)
            left, top = rng.randint(0, width - w), rng.randint(0, height - h)
        disposal = rng.choice((1, 2, 3))
        # With -k alpha the first frame marks a transparent index, so that
        # Pillow's frames after it keep their alphas.
        has_transparent = (number == 0 and with_alpha) or rng.random() < 0.6
        transparent = rng.randrange(16) if has_transparent else None
        # Pillow clears a frame without transparency to the background index
        # of the frame's own table: such frames keep the screen's table.
        local = None
        if rng.random() < 0.4 and (disposal != 2 or transparent is not None):
            local = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(16)]
        frames.append({
            "left": left, "top": top, "width": w, "height": h,
            "indices": [rng.randrange(16) for _ in range(w * h)],
            "disposal": disposal, "transparent": transparent, "local": local,
            "interlaced": rng.random() < 0.3,
        })
    return gif_file(width, height, palette, background, frames)


def read_map(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack_from("<HH", data)
    words = struct.unpack_from("<%dH" % (width * height), data, 4)
    return width, height, words


def convert(folder, name, key):
    result = subprocess.run([CONVERTER, "-q", "--frames", "-k", key, name], cwd=folder,
                            capture_output=True, text=True, timeout=600)  # a hang guard only
    if result.returncode != 0:
        raise AssertionError("%s failed: %s" % (name, result.stderr))


class FramesAgainstPillow(unittest.TestCase):

    def check(self, gif, with_alpha, label):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "anim.gif"), "wb") as f:
                f.write(gif)
            convert(folder, "anim.gif", "alpha" if with_alpha else "none")
            with Image.open(os.path.join(folder, "anim.gif")) as shown:
                self.compare(shown, folder, with_alpha, label)

    def compare(self, shown, folder, with_alpha, label):
        self.assertGreater(shown.n_frames, 1, label)
        maps = sorted(name for name in os.listdir(folder) if name.endswith(".map"))
        self.assertEqual(maps, ["anim_%03d.map" % i for i in range(shown.n_frames)], label)
        for number in range(shown.n_frames):
            shown.seek(number)
            rgba = shown.convert("RGBA")
            width, height, words = read_map(os.path.join(folder, maps[number]))
            self.assertEqual((width, height), rgba.size, label)
            for y in range(height):
                for x in range(width):
                    r, g, b, a = rgba.getpixel((x, y))
                    word = words[y * width + x]
                    where = "%s frame %d at (%d, %d)" % (label, number, x, y)
                    if with_alpha and a == 0:
                        self.assertEqual(word & 0x8000, 0, where + ": not transparent")
                        continue
                    self.assertEqual(word & 0x8000, 0x8000, where + ": not opaque")
                    self.assertEqual(word & 0x7FFF, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3),
                                     where + ": colour")

    def test_random_animations_colours(self):
        rng = random.Random(1)
        for run in range(40):
            self.check(random_animation(rng, False), False, "colours %d" % run)

    def test_random_animations_transparency(self):
        rng = random.Random(2)
        for run in range(40):
            self.check(random_animation(rng, True), True, "alpha %d" % run)

    def test_each_disposal_method(self):
        # A 6 x 4 screen of index 1; a frame of 2 x 2 at (1, 1) in index 2 with
        # each disposal; then a frame of 1 x 1 at (4, 2) that leaves the rest.
        palette = [(0, 0, 0), (200, 0, 0), (0, 200, 0), (0, 0, 200)]
        for disposal in (1, 2, 3):
            frames = [
                {"left": 0, "top": 0, "width": 6, "height": 4, "indices": [1] * 24,
                 "disposal": 1, "transparent": 0, "local": None, "interlaced": False},
                {"left": 1, "top": 1, "width": 2, "height": 2, "indices": [2] * 4,
                 "disposal": disposal, "transparent": None, "local": None, "interlaced": False},
                {"left": 4, "top": 2, "width": 1, "height": 1, "indices": [3],
                 "disposal": 1, "transparent": None, "local": None, "interlaced": False},
            ]
            self.check(gif_file(6, 4, palette, 3, frames), False, "disposal %d" % disposal)
            self.check(gif_file(6, 4, palette, 3, frames), True, "disposal %d, alpha" % disposal)


if __name__ == "__main__":
    CONVERTER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
