#!/usr/bin/env python3
"""Picks in the real Linux window through the X server's own input path.

The program runs on a virtual X server at a scaling (QT_SCALE_FACTOR, or the
desktop's Xft.dpi); xdotool moves the pointer through XTEST to device pixels
and clicks, as a mouse does. The picture's cells all differ in colour, so the
cell that a click must pick is read from the screen at the clicked device
pixel, and the cell picked from the swatch, which shows the picked colour.
Clicks at 1:1, zoomed with Ctrl and the wheel, and scrolled with the wheel;
then the arrow keys and Enter from the cell last clicked.

    xvfb-run -s '-screen 0 1920x1080x24' window_picks_test.py GRIDMOSA scale=1.25|dpi=144
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

WIDTH, HEIGHT = 64, 48
# The swatch's middle in the form's logical pixels: the panel's corner and the
# swatch's place on it (commands/FormLayout.h).
SWATCH = (8 + 528 + 14, 8 + 8 + 14)
CLIENT_WIDTH = 799
# Waits only catch a hang.
HANG = 120


def colour(x, y):
    """Each cell's own colour, exact in RGB565; blue's low bits mark the picture."""
    i = y * WIDTH + x
    return ((i & 31) << 3, ((i >> 5) & 63) << 2, 0x80 | ((i >> 11) & 3) << 3)


CELL_OF = {colour(x, y): (x, y) for x in range(WIDTH) for y in range(HEIGHT)}


def write_bmp(path):
    stride = (WIDTH * 3 + 3) & ~3
    rows = b''.join(bytes(b for x in range(WIDTH) for b in reversed(colour(x, y))).ljust(stride, b'\0')
                    for y in reversed(range(HEIGHT)))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(rows), 0, 0, 54) + struct.pack(
        '<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + rows)


def screen():
    return ImageGrab.grab(xdisplay=os.environ['DISPLAY'])


def xdotool(*words):
    subprocess.run(['xdotool', *map(str, words)], check=True)


def settle():
    time.sleep(0.4)


def main():
    program, scaling = sys.argv[1], sys.argv[2]
    kind, value = scaling.split('=')
    env = dict(os.environ, QT_QPA_PLATFORM='xcb')
    env.pop('QT_SCALE_FACTOR', None)
    if kind == 'scale':
        env['QT_SCALE_FACTOR'] = value
    else:
        subprocess.run(['xrdb', '-merge'], input=f'Xft.dpi: {value}\n', text=True, check=True)
    folder = tempfile.mkdtemp()
    env['HOME'] = env['XDG_CONFIG_HOME'] = folder  # no settings from another run
    picture = os.path.join(folder, 'cells.bmp')
    write_bmp(picture)
    window_program = subprocess.Popen([program, picture], env=env)
    try:
        window = None
        waited = time.time()
        while not window:
            if time.time() - waited > HANG:
                sys.exit('FAILED: no window within %d s' % HANG)
            time.sleep(0.5)
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(window_program.pid)],
                                   capture_output=True, text=True).stdout.split()
            window = found[0] if found else None
        settle()
        geometry = dict(line.split('=') for line in subprocess.check_output(
            ['xdotool', 'getwindowgeometry', '--shell', window], text=True).split())
        left, top = int(geometry['X']), int(geometry['Y'])
        # The window opens at its usual size, so many device pixels a logical one.
        scale = int(geometry['WIDTH']) / CLIENT_WIDTH
        swatch = (left + int(SWATCH[0] * scale), top + int(SWATCH[1] * scale))
        rng = random.Random(46)
        failures = []
        picks = 0

        def click_cells(count, what):
            nonlocal picks
            shown = screen()
            cells = [(x, y) for y in range(top, min(top + 1000, shown.height))
                     for x in range(left, min(left + 1600, shown.width)) if shown.getpixel((x, y)) in CELL_OF]
            if not cells:
                failures.append(f'{what}: no cell of the picture on the screen')
                return
            for x, y in rng.sample(cells, min(count, len(cells))):
                xdotool('mousemove', x, y)
                settle()
                xdotool('click', 1)
                settle()
                shown = screen()
                want, got = CELL_OF.get(shown.getpixel((x, y))), CELL_OF.get(shown.getpixel(swatch))
                picks += 1
                if want != got:
                    failures.append(f'{what}: device pixel ({x - left}, {y - top}) shows cell {want}, picked {got}')

        def keys_from_last_pick(what):
            # The display has the focus after a click: Right (or Left at the
            # last column) then Enter picks the next cell along.
            nonlocal picks
            last = CELL_OF.get(screen().getpixel(swatch))
            step, key = (1, 'Right') if last[0] + 1 < WIDTH else (-1, 'Left')
            xdotool('key', key, 'Return')
            settle()
            got = CELL_OF.get(screen().getpixel(swatch))
            picks += 1
            if got != (last[0] + step, last[1]):
                failures.append(f'{what}: {key} and Enter after picking {last} picked {got}')

        click_cells(12, 'at 1:1')
        keys_from_last_pick('at 1:1')
        # Zoomed in with Ctrl and the wheel over the picture: three notches.
        xdotool('mousemove', left + int(60 * scale), top + int(100 * scale))
        xdotool('keydown', 'ctrl')
        for _ in range(3):
            xdotool('click', 4)
            settle()
        xdotool('keyup', 'ctrl')
        settle()
        click_cells(8, 'zoomed')
        # Scrolled down and right by the wheel.
        for button in (5, 5, 7, 7):
            xdotool('click', button)
        settle()
        click_cells(8, 'zoomed and scrolled')
        keys_from_last_pick('zoomed and scrolled')
        for failure in failures:
            print('FAILED:', failure)
        print(f'{picks - len(failures)} of {picks} picks right at {scaling}')
        sys.exit(1 if failures or picks < 20 else 0)
    finally:
        window_program.terminate()
        window_program.wait(timeout=HANG)


if __name__ == '__main__':
    main()
