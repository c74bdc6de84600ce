#!/usr/bin/env python3
"""Picks in a real window through the X server's own input path: the Linux
window, or the Windows window under Wine.

The program runs on a virtual X server at a scaling (QT_SCALE_FACTOR, the
desktop's Xft.dpi, or one set outside, such as Wine's LogPixels); xdotool moves the pointer through XTEST to device pixels
and clicks, as a mouse does. The picture's cells all differ in colour, so the
cell that a click must pick is read from the screen at the clicked device
pixel, and the cell picked from the swatch, which shows the picked colour.
Clicks at 1:1, zoomed with Ctrl and the wheel, and scrolled with the wheel;
then the arrow keys and Enter from the cell last clicked.

    xvfb-run -s '-screen 0 1920x1080x24' window_picks_test.py PROGRAM scale=1.25|dpi=144|given=wine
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


def find_swatch(shown, left, top):
    """The middle of the swatch: as a window opens, the one small solid black
    square near its top (the panel around it is grey, its border one line)."""
    black = {(x, y) for y in range(top, min(top + 200, shown.height))
             for x in range(left, min(left + 1800, shown.width)) if shown.getpixel((x, y)) == (0, 0, 0)}
    # Black round the point, and not 40 pixels off each way (the view's
    # black margin is larger; the swatch is at most 58 across, at 200 %).
    solid = [(x, y) for x, y in black
             if all((x + dx, y + dy) in black for dx in (-6, 0, 6) for dy in (-6, 0, 6))
             and not any(point in black for point in ((x - 40, y), (x + 40, y), (x, y - 40), (x, y + 40)))]
    if not solid:
        sys.exit('FAILED: no swatch in the window')
    xs, ys = sorted(x for x, _ in solid), sorted(y for _, y in solid)
    return xs[len(xs) // 2], ys[len(ys) // 2]


def screen():
    return ImageGrab.grab(xdisplay=os.environ['DISPLAY'])


def xdotool(*words):
    subprocess.run(['xdotool', *map(str, words)], check=True)


def settle():
    time.sleep(0.4)


def main():
    program, scaling = sys.argv[1], sys.argv[2]
    kind, value = scaling.split('=')  # scale=F (Qt's), dpi=N (the desktop's), given=NAME (set outside)
    env = dict(os.environ, QT_QPA_PLATFORM='xcb')
    env.pop('QT_SCALE_FACTOR', None)
    if kind == 'scale':
        env['QT_SCALE_FACTOR'] = value
    elif kind == 'dpi':
        subprocess.run(['xrdb', '-nocpp', '-merge'], input=f'Xft.dpi: {value}\n', text=True, check=True)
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
            # By its title, the picture's name (a program under Wine runs as another process).
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', 'cells\\.bmp'],
                                   capture_output=True, text=True).stdout.split()
            window = found[0] if found else None
        settle()
        geometry = dict(line.split('=') for line in subprocess.check_output(
            ['xdotool', 'getwindowgeometry', '--shell', window], text=True).split())
        left, top = int(geometry['X']), int(geometry['Y'])
        # The form is about 800 pixels wide at 96 dpi: a desktop's Xft.dpi that
        # did not reach the window would test nothing it meant to.
        if kind == 'dpi' and int(geometry['WIDTH']) < 760 * int(value) / 96:
            sys.exit('FAILED: Xft.dpi %s did not scale the window (%s pixels wide)' % (value, geometry['WIDTH']))
        swatch = find_swatch(screen(), left, top)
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
        shown = screen()
        inside = next((x, y) for y in range(top, shown.height) for x in range(left, shown.width)
                      if CELL_OF.get(shown.getpixel((x, y))) == (8, 8))
        xdotool('mousemove', *inside)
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
