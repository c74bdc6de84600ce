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
`bmptopnm`.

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
import subprocess
import sys
import tempfile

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
