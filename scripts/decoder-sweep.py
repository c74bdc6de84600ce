#!/usr/bin/env python3
"""The decoders against strict references, on mutants of the field's own test
pictures: libjpeg-turbo's testimages (judged by `djpeg -strict`), libpng's
pngsuite and testpngs (judged by `pngfix`, libpng's own checker), giflib's
pictures (judged by giflib's `gif2rgb`), and libjpeg-turbo's test picture
re-encoded by the field's own encoders into the layouts those sets lack:
JPEGs progressive, arithmetic, with a restart every row, sampled 4:1:1 and
4:4:0, and CMYK (cjpeg, ImageMagick); PNGs of 16 bits, interlaced and with a
short palette; GIFs interlaced, animated with a table per frame; BMPs of 24
bits, 8 bits with RLE, and OS/2's (ImageMagick), BMPs judged by netpbm's
`bmptopnm`; and kinds written here that no encoder at hand writes: BMPs
through bit fields of 4, 5, 6 and 10 bits a channel, a GIF with a frame of
0 x 0 pixels (judged by netpbm's `giftopnm`), an animated PNG and a JPEG
with EXIF. Where we and bmptopnm
both read a BMP, our map must be the one its pixels give (it scales a
channel narrower than 8 bits to 0-255).

    scripts/decoder-sweep.py [MUTANTS_PER_PICTURE] [SEED]

Each picture is converted whole, then as mutants: one byte changed, a bit
flipped or a byte set at random, with a fixed seed. A finding is a picture
that the reference refuses and gridmosa-convert converts: a fault of ours,
which becomes a row of the decoder tests' table once mended. Pictures that we
refuse and the reference reads are listed apart: a stricter verdict of ours
(a PNG chunk's checksum, the end of a GIF's codes) or a fault.

Needs the Linux build (scripts/setup.sh); installs the references and fetches
the sources (scripts/debian-sources.sh) when missing.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONVERT = os.path.join(ROOT, "build", "convert", "gridmosa-convert")
SOURCES = os.path.join(ROOT, "build-sweep", "src")


def run(command, **kw):
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def references_accept(kind, path):
    """Whether the reference reads the picture, and what it said."""
    if kind == "jpg":
        result = run(["djpeg", "-strict", "-outfile", os.devnull, path])
    elif kind == "png":
        result = run(["pngfix", "-q", path])
    elif kind == "bmp":
        # bmptopnm says more than it refuses: a warning about the data counts.
        result = run(["bmptopnm", path])
        said = result.stderr.decode(errors="replace")
        return result.returncode == 0 and "warning" not in said.lower(), said
    elif kind == "gif0":
        # A GIF with an empty frame, which giflib's own tools cannot pass
        # over: netpbm's giftopnm reads every frame.
        result = run(["giftopnm", "-image=all", path])
    else:
        result = run(["gif2rgb", "-1", "-o", os.devnull, path])
    return result.returncode == 0, result.stderr.decode(errors="replace")


# Where we read, by choice, what a reference refuses (docs/decoding.md):
# not findings, but counted apart.
CHOSEN = {
    # Ancillary chunks that touch no pixel are not read; pngfix refuses the
    # empty ones that libpng would only warn of.
    "empty_ancillary_chunks.png": "ancillary chunks that touch no pixel are not read",
}
# What a reference says where it refuses what we read by choice, and why.
CHOSEN_REFUSALS = {
    # A frame that reaches past the screen is clipped to it, as browsers show
    # it; around it, the file's own background colour.
    ("gif", "not confined to screen dimension"): "its frame reaches past the screen, clipped",
    # The background colour is read only where it shows: where the first
    # frame does not cover the screen.
    ("gif", "Background color out of range"): "its background colour is out of its table, "
                                              "and the first frame covers the screen",
    # An RLE run of one index that goes past its row's end stops there, as
    # browsers read it (a stretch of indices as they stand is refused).
    ("bmp", "Too many pixels in encoded mode"): "an RLE run past its row's end stops there",
}


def chosen_refusal(kind, said):
    for (chosen_kind, words), reason in CHOSEN_REFUSALS.items():
        if kind == chosen_kind and words in said:
            return reason
    return None

def reencoded(folder):
    """libjpeg-turbo's test picture (227 x 149) re-encoded by the field's own
    encoders into each layout named, into folder."""
    os.makedirs(folder, exist_ok=True)
    original = os.path.join(SOURCES, "libjpeg-turbo", "testimages", "testorig.ppm")
    small = os.path.join(folder, "small.ppm")  # a second frame, and a quick one
    subprocess.run(["convert", original, "-resize", "50%", small], check=True)
    made = [
        ("jpg", "progressive", ["cjpeg", "-progressive"]),
        ("jpg", "arithmetic", ["cjpeg", "-arithmetic"]),
        ("jpg", "progressive-arithmetic", ["cjpeg", "-progressive", "-arithmetic"]),
        ("jpg", "restart-every-row", ["cjpeg", "-restart", "1"]),
        ("jpg", "sampled-411", ["cjpeg", "-sample", "4x1,1x1,1x1"]),
        ("jpg", "sampled-440", ["cjpeg", "-sample", "1x2,1x1,1x1"]),
        ("jpg", "cmyk", ["convert", original, "-colorspace", "CMYK", "-quality", "90"]),
        ("png", "16-bit", ["convert", original, "-depth", "16", "PNG48:"]),
        ("png", "interlaced", ["convert", original, "-interlace", "PNG", "PNG24:"]),
        ("png", "short-palette", ["convert", original, "-colors", "5", "PNG8:"]),
        ("gif", "interlaced", ["convert", original, "-interlace", "GIF"]),
        ("gif", "animated-local-tables", ["convert", original, small, "+map", "-loop", "0"]),
        ("bmp", "24-bit", ["convert", original, "BMP3:"]),
        # A width of whole 4-byte words: for any other, ImageMagick's runs
        # cover the row's padding, and bmptopnm would refuse every such file
        # whole (we read it, as browsers do), so that no mutant is judged.
        ("bmp", "rle8", ["convert", original, "-crop", "224x149+0+0", "-colors", "200",
                         "-compress", "RLE", "BMP3:"]),
        ("bmp", "os2", ["convert", original, "-colors", "200", "BMP2:"]),
    ]
    for kind, name, command in made:
        path = os.path.join(folder, "%s.%s" % (name, kind))
        if command[0] == "cjpeg":
            subprocess.run(command + ["-outfile", path, original], check=True)
        else:
            command = command[:-1] + [command[-1] + path] if command[-1].endswith(":") \
                else command + [path]
            subprocess.run(command, check=True)
        yield kind, path
    yield from made_here(folder, original)


def read_ppm(path):
    """A binary PPM's width, height, maximum and samples (P6, one byte each)."""
    data = open(path, "rb").read()
    fields, at = [], 2
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(int(data[start:at]))
    width, height, maximum = fields
    return width, height, maximum, data[at + 1:]


def bmp_with_fields(ppm, bits, masks, version5):
    """The picture of ppm as a BMP of bits (16 or 32) a pixel through bit
    fields (red, green, blue, alpha), each channel rounded to its field's
    width; alpha all ones. In a version 5 header, or after a 40-byte one."""
    width, height, _, samples = read_ppm(ppm)

    def field(value, mask):
        shift = (mask & -mask).bit_length() - 1
        top = mask >> shift
        return ((value * top + 127) // 255) << shift

    row_bytes = (width * bits // 8 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = samples[3 * (y * width + x):3 * (y * width + x) + 3]
            pixel = field(r, masks[0]) | field(g, masks[1]) | field(b, masks[2]) | masks[3]
            row += pixel.to_bytes(bits // 8, "little")
        rows += row + bytes(row_bytes - len(row))
    info = struct.pack("<IiiHHIIiiII", 124 if version5 else 40, width, height, 1, bits,
                       6 if masks[3] and not version5 else 3, len(rows), 2835, 2835, 0, 0)
    fields = struct.pack("<4I", *masks) if version5 or masks[3] else struct.pack("<3I", *masks[:3])
    if version5:
        info += fields + bytes(124 - 40 - len(fields))
        fields = b""
    offset = 14 + len(info) + len(fields)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info + fields + rows


def with_png_chunk(png, name, data):
    """png with a chunk after its IHDR."""
    chunk = struct.pack(">I", len(data)) + name + data
    chunk += struct.pack(">I", zlib.crc32(name + data) & 0xFFFFFFFF)
    return png[:33] + chunk + png[33:]


def with_empty_gif_frame(gif):
    """gif with a frame of 0 x 0 pixels after its first: a descriptor, code
    size 2 and one block holding a clear code and an end code."""
    empty = bytes([0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0x2C, 0])
    at = first_frame_end(gif)
    return gif[:at] + empty + gif[at:]


def with_exif(jpeg):
    """jpeg with an APP1 Exif segment after its SOI: a little-endian TIFF
    header and one tag, its orientation (6: turned right)."""
    tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 1)
    tiff += struct.pack("<HHII", 0x0112, 3, 1, 6) + struct.pack("<I", 0)
    segment = b"Exif\x00\x00" + tiff
    return jpeg[:2] + b"\xFF\xE1" + struct.pack(">H", len(segment) + 2) + segment + jpeg[2:]


def made_here(folder, original):
    """Kinds the field's encoders at hand do not write: BMPs through bit
    fields of 4, 5, 6 and 10 bits a channel (in version 5 headers: bmptopnm
    misplaces the pixels of bit fields after a 40-byte one), a GIF with an
    empty frame (kind gif0, judged by giftopnm), an animated PNG (an acTL:
    its still image is what is read) and a JPEG with EXIF."""
    bmps = [
        ("bitfields-4444", 16, (0x0F00, 0x00F0, 0x000F, 0xF000)),
        ("bitfields-555", 16, (0x7C00, 0x03E0, 0x001F, 0)),
        ("bitfields-565", 16, (0xF800, 0x07E0, 0x001F, 0)),
        ("bitfields-664", 16, (0xFC00, 0x03F0, 0x000F, 0)),
        ("bitfields-10", 32, (0x3FF00000, 0x000FFC00, 0x000003FF, 0)),
    ]
    for name, bits, masks in bmps:
        path = os.path.join(folder, name + ".bmp")
        with open(path, "wb") as out:
            out.write(bmp_with_fields(original, bits, masks, True))
        yield "bmp", path
    derived = [
        ("gif0", "animated-local-tables.gif", "empty-frame.gif0", with_empty_gif_frame),
        ("png", "interlaced.png", "animated.png",
         lambda png: with_png_chunk(png, b"acTL", struct.pack(">II", 2, 0))),
        ("jpg", "progressive.jpg", "exif.jpg", with_exif),
    ]
    for kind, source, name, change in derived:
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            out.write(change(open(os.path.join(folder, source), "rb").read()))
        yield kind, path


def reference_map(path, folder):
    """The map a reader that scales narrow channels to 0-255 gives (netpbm's
    bmptopnm), reduced as the converter reduces it with -k none: each
    channel's top bits, the alpha bit set."""
    ppm = os.path.join(folder, "reference.ppm")
    with open(ppm, "wb") as out:
        if subprocess.run(["bmptopnm", path], stdout=out, stderr=subprocess.DEVNULL).returncode:
            return None
    width, height, maximum, samples = read_ppm(ppm)
    if maximum > 255:
        return None
    words = bytearray(struct.pack("<HH", width, height))
    for i in range(width * height):
        r, g, b = ((v * 255 + maximum // 2) // maximum for v in samples[3 * i:3 * i + 3])
        words += struct.pack("<H", 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
    return bytes(words)


def widest_field(bmp):
    """The widest bit field of a BMP read through bit fields (0 for others)."""
    if len(bmp) < 54:
        return 0
    header, compression = struct.unpack_from("<I", bmp, 14)[0], struct.unpack_from("<I", bmp, 30)[0]
    if compression not in (3, 6) or len(bmp) < 14 + max(header, 40) + 12:
        return 0
    masks = struct.unpack_from("<3I", bmp, 14 + 40)
    return max(bin(mask).count("1") for mask in masks)


def maps_differ(path, folder):
    """For a BMP both read: where our map and the reference's differ, or None.
    A field wider than 8 bits keeps its top 8 bits by choice (docs/decoding.md),
    where bmptopnm rounds: such a BMP is judged by the decoder tests' table."""
    if widest_field(open(path, "rb").read()) > 8:
        return None
    ours = os.path.join(folder, "ours.map")
    if run([CONVERT, "-q", "-k", "none", "-o", ours, path]).returncode:
        return None
    expected = reference_map(path, folder)
    if expected is None:
        return None
    got = open(ours, "rb").read()
    if got == expected:
        return None
    if len(got) != len(expected):
        return "a map of %d bytes, the reference's %d" % (len(got), len(expected))
    at = next(i for i in range(len(got)) if got[i] != expected[i]) // 2 - 2
    width = got[0] | got[1] << 8
    return "pixel (%d, %d) differs" % (at % width, at // width)


def we_accept(path, folder):
    result = run([CONVERT, "-q", "-o", os.path.join(folder, "out.map"), path])
    return result.returncode == 0, result.stderr.decode(errors="replace").strip()


def pictures(folder):
    yield from reencoded(folder)
    tests = [
        ("jpg", os.path.join(SOURCES, "libjpeg-turbo", "testimages"), (".jpg",)),
        ("bmp", os.path.join(SOURCES, "libjpeg-turbo", "testimages"), (".bmp",)),
        ("png", os.path.join(SOURCES, "libpng1.6", "contrib", "pngsuite"), (".png",)),
        ("png", os.path.join(SOURCES, "libpng1.6", "contrib", "testpngs"), (".png",)),
        ("gif", os.path.join(SOURCES, "giflib", "pic"), (".gif",)),
    ]
    for kind, folder, endings in tests:
        for base, _, names in os.walk(folder):
            for name in sorted(names):
                if name.endswith(endings):
                    yield kind, os.path.join(base, name)


def first_frame_end(gif):
    """Where a GIF's first frame's data ends: all that a program showing the
    first frame reads; damage past it, in later frames, is not seen."""
    at = 13 + ((3 << ((gif[10] & 7) + 1)) if gif[10] & 0x80 else 0)
    while at < len(gif):
        introducer = gif[at]
        if introducer == 0x21:  # an extension: its label, then its blocks
            at += 2
        elif introducer == 0x2C:  # a frame: descriptor, local table, code size, blocks
            flags = gif[at + 9]
            at += 10 + ((3 << ((flags & 7) + 1)) if flags & 0x80 else 0) + 1
        else:
            return len(gif)
        while at < len(gif) and gif[at] != 0:
            at += gif[at] + 1
        at += 1
        if introducer == 0x2C:
            return at
    return len(gif)


def mutate(data, rng):
    data = bytearray(data)
    at = rng.randrange(len(data))
    how = rng.randrange(3)
    if how == 0:
        data[at] ^= 1 << rng.randrange(8)
    elif how == 1:
        data[at] = rng.randrange(256)
    else:
        data[at] = (data[at] + 1) & 0xFF
    return bytes(data), at


def main():
    mutants = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    missing = [p for p, t in (("libjpeg-turbo-progs", "djpeg"), ("libpng-tools", "pngfix"),
                              ("giflib-tools", "gif2rgb"), ("netpbm", "bmptopnm"),
                              ("netpbm", "giftopnm"),
                              ("imagemagick", "convert")) if not shutil.which(t)]
    if missing:
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "install-packages.sh")] + missing,
                       check=True)
    if not os.path.isdir(os.path.join(SOURCES, "giflib")):
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "debian-sources.sh"), SOURCES,
                        "libpng1.6", "libjpeg-turbo", "giflib"], check=True)
    findings, stricter, whole_refused, later_frames, counted = [], [], [], [], 0
    reference_refused, chosen = [], []
    with tempfile.TemporaryDirectory() as folder:
        for kind, path in pictures(os.path.join(ROOT, "build-sweep", "reencoded")):
            original = open(path, "rb").read()
            if not references_accept(kind, path)[0]:
                # Pictures the reference refuses whole (pngsuite's broken
                # ones, say) judge no mutant: ours must refuse them too.
                ours, why = we_accept(path, folder)
                if ours and os.path.basename(path) in CHOSEN:
                    chosen.append("%s: %s" % (path, CHOSEN[os.path.basename(path)]))
                elif ours:
                    findings.append("%s (whole, refused by the reference)" % path)
                reference_refused.append(path)
                continue
            variants = [("whole", original, 0)]
            variants += [("mutant %d" % i,) + mutate(original, rng) for i in range(mutants)]
            for label, data, at in variants:
                counted += 1
                candidate = os.path.join(folder, "candidate." + kind)
                with open(candidate, "wb") as out:
                    out.write(data)
                reference, said = references_accept(kind, candidate)
                ours, why = we_accept(candidate, folder)
                name = "%s (%s)" % (os.path.relpath(path, SOURCES), label)
                if ours and not reference and kind == "gif" and at >= first_frame_end(original):
                    later_frames.append(name)
                elif ours and not reference and chosen_refusal(kind, said):
                    chosen.append("%s: %s" % (name, chosen_refusal(kind, said)))
                elif ours and not reference:
                    findings.append(name)
                    with open(os.path.join(ROOT, "build-sweep", "finding-%d.%s" % (len(findings), kind)),
                              "wb") as out:
                        out.write(data)
                elif reference and not ours:
                    (whole_refused if label == "whole" else stricter).append("%s: %s" % (name, why))
                elif ours and kind == "bmp":
                    # Both read it: the same map as a reader that scales
                    # narrow channels (and keeps 5- and 6-bit cells) gives.
                    differs = maps_differ(candidate, folder)
                    if differs:
                        findings.append("%s: %s from the reference's" % (name, differs))
    print("%d pictures and mutants; %d pictures refused whole by the reference, and by us"
          % (counted, len(reference_refused)))
    print("refused by us, read by the reference, whole pictures (%d):" % len(whole_refused))
    for line in whole_refused:
        print("  " + line)
    print("refused by us, read by the reference, mutants (%d):" % len(stricter))
    for line in stricter[:40]:
        print("  " + line)
    print("read by us, refused by gif2rgb for damage past the first frame, which is not read (%d)"
          % len(later_frames))
    print("read by us by choice, refused by the reference (%d):" % len(chosen))
    for line in chosen:
        print("  " + line)
    print("findings: read by us, refused by the reference (%d), written to build-sweep/:"
          % len(findings))
    for line in findings:
        print("  " + line)
    return 1 if findings else 0


if __name__ == "__main__":
    os.makedirs(os.path.join(ROOT, "build-sweep"), exist_ok=True)
    sys.exit(main())
