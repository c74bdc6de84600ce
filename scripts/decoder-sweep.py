#!/usr/bin/env python3
"""The decoders against strict references, on mutants of the field's own test
pictures: libjpeg-turbo's testimages (judged by `djpeg -strict`), libpng's
pngsuite and testpngs (judged by `pngfix`, libpng's own checker) and giflib's
pictures (judged by giflib's `gif2rgb`).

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
    if kind == "jpg":
        return run(["djpeg", "-strict", "-outfile", os.devnull, path]).returncode == 0
    if kind == "png":
        return run(["pngfix", "-q", path]).returncode == 0
    return run(["gif2rgb", "-1", "-o", os.devnull, path]).returncode == 0


def we_accept(path, folder):
    result = run([CONVERT, "-q", "-o", os.path.join(folder, "out.map"), path])
    return result.returncode == 0, result.stderr.decode(errors="replace").strip()


def pictures():
    tests = [
        ("jpg", os.path.join(SOURCES, "libjpeg-turbo", "testimages"), (".jpg",)),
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
                              ("giflib-tools", "gif2rgb")) if not shutil.which(t)]
    if missing:
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "install-packages.sh")] + missing,
                       check=True)
    if not os.path.isdir(os.path.join(SOURCES, "giflib")):
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "debian-sources.sh"), SOURCES,
                        "libpng1.6", "libjpeg-turbo", "giflib"], check=True)
    findings, stricter, whole_refused, later_frames, counted = [], [], [], [], 0
    with tempfile.TemporaryDirectory() as folder:
        for kind, path in pictures():
            original = open(path, "rb").read()
            variants = [("whole", original, 0)]
            variants += [("mutant %d" % i,) + mutate(original, rng) for i in range(mutants)]
            for label, data, at in variants:
                counted += 1
                candidate = os.path.join(folder, "candidate." + kind)
                with open(candidate, "wb") as out:
                    out.write(data)
                reference = references_accept(kind, candidate)
                ours, why = we_accept(candidate, folder)
                name = "%s (%s)" % (os.path.relpath(path, SOURCES), label)
                if ours and not reference and kind == "gif" and at >= first_frame_end(original):
                    later_frames.append(name)
                elif ours and not reference:
                    findings.append(name)
                    with open(os.path.join(ROOT, "build-sweep", "finding-%d.%s" % (len(findings), kind)),
                              "wb") as out:
                        out.write(data)
                elif reference and not ours:
                    (whole_refused if label == "whole" else stricter).append("%s: %s" % (name, why))
    print("%d pictures and mutants" % counted)
    print("refused by us, read by the reference, whole pictures (%d):" % len(whole_refused))
    for line in whole_refused:
        print("  " + line)
    print("refused by us, read by the reference, mutants (%d):" % len(stricter))
    for line in stricter[:40]:
        print("  " + line)
    print("read by us, refused by gif2rgb for damage past the first frame, which is not read (%d)"
          % len(later_frames))
    print("findings: read by us, refused by the reference (%d), written to build-sweep/:"
          % len(findings))
    for line in findings:
        print("  " + line)
    return 1 if findings else 0


if __name__ == "__main__":
    os.makedirs(os.path.join(ROOT, "build-sweep"), exist_ok=True)
    sys.exit(main())
