#!/usr/bin/env python3
"""The web page in a real browser (Debian's chromium, headless, through
chromedriver): unzipped from its zip and opened from disk, as a user without
a web server opens it (and served, as from a web site), used as a user uses
it, its maps compared byte for byte with the Linux converter's, its refusals
with the converter's messages, and its network log holding only its own files.

    page_test.py ZIP CONVERTER CORPUS
ZIP: the page's zip (build-web/gridmosa-<version>-web.zip); CONVERTER: the
Linux gridmosa-convert; CORPUS: a folder of pictures
(build/tests/picture_corpus writes one).
"""
import base64
import datetime
import functools
import io
import http.server
import json
import os
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import unittest
import zipfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

# What a test waits for at most: far beyond any run, only to catch a hang.
HANG_LIMIT_SECONDS = 600

ZIP, CONVERTER, CORPUS = (os.path.abspath(a) for a in sys.argv[1:4])
del sys.argv[1:4]


class Recording(http.server.SimpleHTTPRequestHandler):
    """Serves the page's folder, and notes every path asked for."""
    asked = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        Recording.asked.append(self.path)
        super().do_GET()

    def end_headers(self):
        # Nothing kept between tests: each page load asks for each of its files.
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()


def converter(folder, *arguments):
    """The Linux converter's maps and lines for the pictures in folder."""
    run = subprocess.run([CONVERTER, *arguments], cwd=folder, capture_output=True, text=True)
    return run


class PageTest(unittest.TestCase):
    SCALE = 1  # the screen's device pixels a CSS pixel
    SERVED = False  # opened from disk; True: from a web server

    @classmethod
    def setUpClass(cls):
        # The page as the zip holds it, in the one folder the zip unpacks to.
        cls.unzipped = tempfile.mkdtemp(prefix='gridmosa-unzipped-')
        with zipfile.ZipFile(ZIP) as z:
            z.extractall(cls.unzipped)
        [folder] = os.listdir(cls.unzipped)
        cls.site = os.path.join(cls.unzipped, folder)
        # A server even for the page opened from disk: the address it must not reach.
        handler = functools.partial(Recording, directory=cls.site)
        cls.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.served_url = 'http://127.0.0.1:%d/index.html' % cls.server.server_address[1]
        cls.url = cls.served_url if cls.SERVED else pathlib.Path(cls.site, 'index.html').as_uri()
        cls.downloads = tempfile.mkdtemp(prefix='gridmosa-downloads-')
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1200,900',
                         '--force-device-scale-factor=%g' % cls.SCALE):
            options.add_argument(argument)
        options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
        cls.browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'),
                                       options=options)
        # Every file from the server each time, so that the server sees every request.
        cls.browser.execute_cdp_cmd('Network.enable', {})
        cls.browser.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        cls.browser.execute_cdp_cmd('Page.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.downloads, ignore_errors=True)
        shutil.rmtree(cls.unzipped, ignore_errors=True)

    def setUp(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.browser.get(self.url)
        self.wait_for(lambda: self.status() == '' and self.browser.execute_script(
            'return document.getElementById("ImgPix").width') == 740)
        self.scratch = tempfile.mkdtemp(prefix='gridmosa-page-')

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)
        self.browser.execute_script('localStorage.clear()')

    # Waits as long as a slow or busy machine may need: the limit only
    # catches a hang, and then names what was awaited.
    def wait_for(self, condition, seconds=HANG_LIMIT_SECONDS):
        awaited = traceback.extract_stack(limit=2)[0].line
        WebDriverWait(self.browser, seconds, poll_frequency=0.05).until(
            lambda _: condition(), f'did not finish in {seconds} s: {awaited}')

    def status(self):
        return self.browser.find_element(By.ID, 'StatusBar').text

    def element(self, name):
        return self.browser.find_element(By.ID, name)

    def downloaded(self, name):
        path = os.path.join(self.downloads, name)
        self.wait_for(lambda: os.path.exists(path) and not os.path.exists(path + '.crdownload'))
        time.sleep(0.2)
        with open(path, 'rb') as f:
            return f.read()

    def load_picture(self, path):
        # What Load Image's picker hands the page (headless, there is no picker to click through).
        self.element('pictureFile').send_keys(path)

    def screen_cells(self, width, height):
        """What the screen shows of the canvas, device pixel by device pixel:
        a screenshot, read by the Linux converter as a picture, as its cells."""
        shot = os.path.join(self.scratch, 'shot.png')
        self.browser.save_screenshot(shot)
        run = converter(self.scratch, '-k', 'none', '-o', 'shot.map', 'shot.png')
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.scratch, 'shot.map'), 'rb') as f:
            data = f.read()
        across = data[0] | data[1] << 8
        left, top = self.browser.execute_script(
            'const r = document.getElementById("ImgPix").getBoundingClientRect();'
            'return [Math.round(r.left * devicePixelRatio), Math.round(r.top * devicePixelRatio)]')
        def cell(x, y):
            at = 4 + ((top + y) * across + left + x) * 2
            return (data[at] | data[at + 1] << 8) & 0x7FFF
        return [[cell(x, y) for x in range(width)] for y in range(height)]

    def test_every_device_pixel_shows_its_cell_and_a_click_picks_it(self):
        """At 1:1 and 400 %, on this screen's density (the suite runs this at
        devicePixelRatio 2 too): every device pixel shows its cell's colour,
        unsmoothed, and a click picks the cell under it."""
        self.assertEqual(self.browser.execute_script('return window.devicePixelRatio'), self.SCALE)
        def colour(x, y):
            return [x * 16, y * 64, 200 & 0xF8]
        self.load_picture(self.bmp('cells.bmp', 16, 4, colour))
        self.wait_for(lambda: self.status().startswith('16 x 4'))
        for zoom, in_steps in ((1, 0), (4, 3)):
            for _ in range(in_steps):
                self.element('zoomIn').click()
            self.wait_for(lambda: self.status().endswith('zoom %d %%' % (zoom * 100)) and self.browser.execute_script(
                'return document.getElementById("ImgPix").width') == 16 * zoom)
            shown = self.screen_cells(16 * zoom, 4 * zoom)
            for y in range(4 * zoom):
                for x in range(16 * zoom):
                    r, g, b = colour(x // zoom, y // zoom)
                    expected = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                    self.assertEqual(shown[y][x], expected, 'device pixel (%d, %d) at %d00 %%' % (x, y, zoom))
        # Clicks at cells' middles at 400 % (the pointer's CSS pixels are whole;
        # a cell is 4 device pixels).
        canvas = self.element('ImgPix')
        for cell_x, cell_y in ((1, 0), (7, 2), (14, 3)):
            css_x, css_y = (cell_x * 4 + 2) // self.SCALE, (cell_y * 4 + 2) // self.SCALE
            webdriver.ActionChains(self.browser).move_to_element_with_offset(
                canvas, css_x - canvas.size['width'] // 2, css_y - canvas.size['height'] // 2).click().perform()
            self.wait_for(lambda: self.status().startswith('(%d, %d)' % (cell_x, cell_y)))

    def test_picks_through_devtools_input_at_fractional_positions_and_scales(self):
        """Mouse clicks and taps dispatched as the browser's own input
        (DevTools) at fractional CSS positions, at device pixel ratios 1.5,
        2 and 3 (Retina screens, Chromebooks, phones; a browser zoom of 150 %
        gives the page the same ratio as 1.5): each picks the cell that the screen
        shows at the device pixel under it. The cells all differ, so the cell
        wanted is read from a screenshot, the cell picked from the swatch."""
        width, height = 64, 48

        def colour(x, y):
            i = y * width + x
            return ((i & 31) << 3, ((i >> 5) & 31) << 3, 0x80 | ((i >> 10) & 3) << 3)
        cell_of = {colour(x, y): (x, y) for x in range(width) for y in range(height)}
        picture = self.bmp('cells.bmp', width, height, colour)
        cdp = self.browser.execute_cdp_cmd
        rng = random.Random(46)
        failures, picks = [], 0

        def swatch():
            rgb = self.browser.execute_script(
                'return getComputedStyle(document.getElementById("ImgTransparent")).backgroundColor')
            return cell_of.get(tuple(int(v) for v in rgb[rgb.index('(') + 1:-1].split(',')))

        def shown_cells(scale):
            from PIL import Image
            shot = Image.open(io.BytesIO(base64.b64decode(cdp('Page.captureScreenshot', {})['data']))).convert('RGB')
            # The canvas, where it lies inside the view.
            left, top, right, bottom = self.browser.execute_script(
                'const c = document.getElementById("ImgPix").getBoundingClientRect(),'
                '      v = document.getElementById("ScrollBox1").getBoundingClientRect();'
                'return [Math.max(c.left, v.left), Math.max(c.top, v.top),'
                '        Math.min(c.right, v.right), Math.min(c.bottom, v.bottom)]')
            return [((x, y), cell_of[shot.getpixel((x, y))])
                    for y in range(int(top * scale) + 2, min(int(bottom * scale) - 2, shot.height))
                    for x in range(int(left * scale) + 2, min(int(right * scale) - 2, shot.width))
                    if shot.getpixel((x, y)) in cell_of]

        def pick(scale, device, touch, what):
            nonlocal picks
            # A position inside the device pixel, away from its edges.
            css = [(d + rng.uniform(0.1, 0.9)) / scale for d in device[0]]
            before = swatch()
            if touch:
                cdp('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': css[0], 'y': css[1]}]})
                cdp('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
            else:
                cdp('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': css[0], 'y': css[1]})
                for kind in ('mousePressed', 'mouseReleased'):
                    cdp('Input.dispatchMouseEvent', {'type': kind, 'x': css[0], 'y': css[1],
                                                     'button': 'left', 'clickCount': 1})
            picks += 1
            # Until the pick has landed (the swatch changed, or shows the
            # cell already); the limit only catches a hang.
            self.wait_for(lambda: swatch() != before or swatch() == device[1])
            if swatch() != device[1]:
                failures.append(f'{what}: CSS ({css[0]:.2f}, {css[1]:.2f}) shows cell {device[1]}, '
                                f'picked {swatch()} (before: {before})')

        try:
            for scale in (1.5, 2, 3):
                cdp('Emulation.setDeviceMetricsOverride',
                    {'width': 1200, 'height': 900, 'deviceScaleFactor': scale, 'mobile': False})
                self.browser.get(self.url)
                self.load_picture(picture)
                self.wait_for(lambda: self.status().startswith('64 x 48'))
                for zoom_steps in (0, 2):
                    for _ in range(zoom_steps):
                        self.element('zoomIn').click()
                    # The canvas covers the zoomed picture, on a run of whole CSS pixels.
                    self.wait_for(lambda: 0 <= self.browser.execute_script(
                        'return document.getElementById("ImgPix").width') - width * (zoom_steps + 1) < 16)
                    time.sleep(0.3)  # painted
                    cells = shown_cells(scale)
                    for device in rng.sample(cells, 6):
                        pick(scale, device, False, f'click at ratio {scale}, zoom x{zoom_steps + 1}')
                cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
                for device in rng.sample(shown_cells(scale), 4):
                    pick(scale, device, True, f'tap at ratio {scale}, zoom x3')
                cdp('Emulation.setTouchEmulationEnabled', {'enabled': False})
                # The keyboard's frame goes on from the cell last picked.
                last = swatch()
                if last and last[0] + 1 < width:
                    self.browser.execute_script('document.getElementById("display").focus()')
                    webdriver.ActionChains(self.browser).send_keys(Keys.ARROW_RIGHT, Keys.ENTER).perform()
                    picks += 1
                    self.wait_for(lambda: swatch() != last)  # the limit only catches a hang
                    if swatch() != (last[0] + 1, last[1]):
                        failures.append(f'Right and Enter after picking {last} at ratio {scale} picked {swatch()}')
        finally:
            cdp('Emulation.setTouchEmulationEnabled', {'enabled': False})
            cdp('Emulation.clearDeviceMetricsOverride', {})
        self.assertEqual(failures, [], f'{len(failures)} of {picks} picks wrong:\n' + '\n'.join(failures))

    def test_the_colour_chooser_opens_at_the_swatch_and_its_colour(self):
        self.load_picture(self.bmp('red.bmp', 2, 1, lambda x, y: (255, 0, 0) if x else (0, 0, 255)))
        self.wait_for(lambda: self.status().startswith('2 x 1'))
        webdriver.ActionChains(self.browser).move_to_element_with_offset(
            self.element('ImgPix'), 1 - self.element('ImgPix').size['width'] / 2, 0).click().perform()
        self.wait_for(lambda: self.browser.execute_script('return document.getElementById("colour").value') == '#f80000')
        swatch, chooser = (self.browser.execute_script(
            'const r = document.getElementById(arguments[0]).getBoundingClientRect();'
            'return [r.left, r.top, r.right, r.bottom]', name) for name in ('ImgTransparent', 'colour'))
        # Where the browser anchors its dialog: along the swatch's lower edge.
        self.assertAlmostEqual(chooser[0], swatch[0], delta=1)
        self.assertAlmostEqual(chooser[3], swatch[3], delta=2)

    def test_a_pinch_zooms_in_proportion_and_a_notch_a_step(self):
        """A trackpad's pinch comes as many small Ctrl+wheel movements: a
        slight one (about 1.1 x) leaves the zoom, one as large as a notch
        takes a step, as a mouse's notch does."""
        self.load_picture(self.bmp('cells.bmp', 16, 4, lambda x, y: (x * 16, y * 64, 200)))
        self.wait_for(lambda: self.status().startswith('16 x 4'))
        box = self.browser.execute_script(
            'const r = document.getElementById("ScrollBox1").getBoundingClientRect();'
            'return [r.left + 40, r.top + 40]')

        def wheel(delta_y):
            self.browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': 'mouseWheel', 'x': box[0], 'y': box[1], 'deltaX': 0, 'deltaY': delta_y,
                'modifiers': 2})  # Ctrl
        for _ in range(8):
            wheel(-1.2)  # a pinch of about 1.1 x: 8 movements, 9.6 pixels
        time.sleep(0.5)
        self.assertTrue(self.status().endswith('zoom 100 %'), self.status())
        wheel(100)  # a mouse's notch: a step whatever the pinch left
        self.wait_for(lambda: self.status().endswith('zoom 50 %'))
        wheel(-100)
        self.wait_for(lambda: self.status().endswith('zoom 100 %'))
        for _ in range(12):
            wheel(-9)  # a wide pinch: more than a notch in all
        self.wait_for(lambda: self.status().endswith('zoom 200 %'))
        wheel(-100)
        self.wait_for(lambda: self.status().endswith('zoom 300 %'))

    def test_load_pick_set_save_and_load_the_map_back(self):
        picture = os.path.join(CORPUS, 'png-rgb8.png')
        self.load_picture(picture)
        self.wait_for(lambda: 'transparent, zoom' in self.status())
        width, height = self.browser.execute_script(
            'const c = document.getElementById("ImgPix"); return [c.width, c.height]')
        self.assertEqual((width, height), (37, 23))
        self.assertEqual(self.element('caption').text, 'png-rgb8.png')
        # Pick the pixel at (5, 7) at 400 % (two steps in from the keyboard,
        # one from the button), and make it the key.
        webdriver.ActionChains(self.browser).key_down(Keys.CONTROL).send_keys('+').send_keys('+') \
            .key_up(Keys.CONTROL).perform()
        self.wait_for(lambda: self.status().endswith('zoom 300 %'))
        self.element('zoomIn').click()
        self.wait_for(lambda: self.status().endswith('zoom 400 %') and self.browser.execute_script(
            'return document.getElementById("ImgPix").width') == 37 * 4)
        canvas = self.element('ImgPix')
        webdriver.ActionChains(self.browser).move_to_element_with_offset(
            canvas, 5 * 4 + 2 - canvas.size['width'] // 2, 7 * 4 + 2 - canvas.size['height'] // 2).click().perform()
        self.wait_for(lambda: self.status().startswith('(5, 7)'))
        self.element('ButtSetTransparent').click()
        self.element('ButtSaveargb').click()
        page_map = self.downloaded('png-rgb8.map')
        self.wait_for(lambda: 'Saved png-rgb8.map' in self.status())

        shutil.copy(picture, self.scratch)
        word = page_map[4 + (7 * 37 + 5) * 2] | page_map[5 + (7 * 37 + 5) * 2] << 8
        self.assertEqual(word & 0x8000, 0, 'the picked pixel is transparent in the map')
        run = converter(self.scratch, '-k', '@5,7', 'png-rgb8.png')
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.scratch, 'png-rgb8.map'), 'rb') as f:
            self.assertEqual(page_map, f.read())

        # Load ARGB of it shows the same cells.
        with open(os.path.join(self.scratch, 'page.map'), 'wb') as f:
            f.write(page_map)
        self.element('mapFile').send_keys(os.path.join(self.scratch, 'page.map'))
        try:
            self.wait_for(lambda: 'Read page.map: 37 x 23' in self.status())
        except Exception:
            self.fail('status: %r, message: %r' % (self.status(), self.element('messageText').text))
        self.element('zoomActual').click()
        self.wait_for(lambda: 'zoom 100 %' in self.status() and self.browser.execute_script(
            'return document.getElementById("ImgPix").width') == 37)
        # The canvas shows each cell as the map holds it: 5 bits a channel
        # (green's sixth bit, which the map does not hold, is clear).
        shown = self.canvas()[4]
        for i in range(37 * 23):
            word = page_map[4 + 2 * i] | page_map[5 + 2 * i] << 8
            expected = [(word >> 10 & 31) << 3, (word >> 5 & 31) << 3, (word & 31) << 3, 255]
            self.assertEqual(shown[4 * i:4 * i + 4], expected, 'cell %d' % i)

    def canvas(self):
        """The canvas's place in the display, its size, and its RGBA bytes."""
        return self.browser.execute_script(
            'const c = document.getElementById("ImgPix");'
            'return [c.offsetLeft, c.offsetTop, c.width, c.height,'
            '        Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data)]')

    def bmp(self, name, width, height, pixel):
        """A 24-bit BMP whose pixel (x, y) is pixel(x, y) = (r, g, b)."""
        pad = b'\0' * (-3 * width % 4)
        rows = [b''.join(bytes(pixel(x, y)[::-1]) for x in range(width)) + pad for y in range(height)]
        path = os.path.join(self.scratch, name)
        with open(path, 'wb') as f:
            size = len(rows[0]) * height
            f.write(b'BM' + struct.pack('<IHHI', 54 + size, 0, 0, 54))
            f.write(struct.pack('<IiiHHIIiiII', 40, width, -height, 1, 24, 0, size, 0, 0, 0, 0))
            f.writelines(rows)
        return path

    def test_the_largest_picture_loads_with_progress_and_the_page_paints_only_its_view(self):
        # 5000 x 5000, 24-bit BMP: rows of a gradient, bottom-up.
        width = height = 5000
        row = bytes((x * 7 + c) & 0xFF for x in range(width) for c in range(3))
        path = os.path.join(self.scratch, 'largest.bmp')
        with open(path, 'wb') as f:
            f.write(b'BM' + struct.pack('<IHHI', 54 + len(row) * height, 0, 0, 54))
            f.write(struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(row) * height, 0, 0, 0, 0))
            for _ in range(height):
                f.write(row)
        # Every status the page shows while the worker decodes.
        self.browser.execute_script(
            'window.statuses = []; new MutationObserver(() => window.statuses.push('
            '  document.getElementById("StatusBar").textContent))'
            '.observe(document.getElementById("StatusBar"), {childList: true, characterData: true, subtree: true});')
        self.load_picture(path)
        self.wait_for(lambda: self.status().startswith('5000 x 5000'))
        statuses = self.browser.execute_script('return window.statuses')
        # The picture's name at once, before the first progress, then its progress.
        self.assertEqual(statuses[0], 'Loading largest.bmp\u2026', statuses)
        progress = [int(t.split()[2]) for t in statuses if t.startswith('Loading largest.bmp: ')]
        self.assertGreaterEqual(len(set(progress)), 2, statuses)
        self.assertEqual(progress, sorted(progress))
        # The canvas covers the view, not the picture: what is painted costs
        # the page no more for the largest picture than for a small one.
        view = self.browser.execute_script(
            'const b = document.getElementById("ScrollBox1"); return [b.clientWidth, b.clientHeight]')
        left, top, shown_width, shown_height, rgba = self.canvas()
        self.assertEqual((left, top), (0, 0))
        self.assertTrue(0 < shown_width <= view[0] and 0 < shown_height <= view[1], (shown_width, shown_height, view))
        for x in range(shown_width):
            blue, green, red = ((x * 7 + c) & 0xFF for c in range(3))
            self.assertEqual(rgba[4 * x:4 * x + 4], [red & 0xF8, green & 0xFC, blue & 0xF8, 255], 'cell %d' % x)
        # Its map takes a moment: the page says it is saving until it is done.
        self.browser.execute_script(
            'window.busy = []; new MutationObserver(() => window.busy.push(!document.getElementById("busy").hidden))'
            '.observe(document.getElementById("busy"), {attributes: true});')
        self.element('ButtSaveargb').click()
        self.assertEqual(len(self.downloaded('largest.map')), 4 + 2 * width * height)
        self.wait_for(lambda: self.browser.execute_script('return window.busy.length') == 2)
        self.assertEqual(self.browser.execute_script('return window.busy'), [True, False])

    def test_zoom_about_the_pointer_keeps_its_cell_and_a_click_picks_it(self):
        # Each cell's colour tells where it is: red the column, green the row.
        def colour(x, y):
            return [x * 8 & 0xF8, y * 4 & 0xFC, (x // 32 + y // 64 * 8) & 0xF8]
        path = self.bmp('grid.bmp', 1500, 1200, colour)
        self.load_picture(path)
        self.wait_for(lambda: self.status().startswith('1500 x 1200'))
        self.browser.execute_script('const b = document.getElementById("ScrollBox1"); b.scrollLeft = 700; b.scrollTop = 500;')
        box = self.element('ScrollBox1')
        # The pointer, from the scroll box's middle.
        pointer = (300 - box.size['width'] // 2, 200 - box.size['height'] // 2)

        def pointer_cell():
            webdriver.ActionChains(self.browser).move_to_element_with_offset(box, *pointer).perform()
            self.wait_for(lambda: self.status().startswith('('))
            return self.status().split(')')[0] + ')'

        def shows_cells(num, den=1):
            # At num / den device pixels a cell: the cell under device pixel p is p * den // num.
            left, top, width, height, rgba = self.canvas()
            for sx, sy in ((0, 0), (width - 1, height - 1), (width // 3, height // 2)):
                x, y = (left + sx) * den // num, (top + sy) * den // num
                at = 4 * (sy * width + sx)
                self.assertEqual(rgba[at:at + 3], colour(x, y), (sx, sy))

        before = pointer_cell()
        for zoom, notches in (('200 %', 1), ('400 %', 2), ('100 %', -3)):
            with self.subTest(zoom=zoom):
                for _ in range(abs(notches)):
                    webdriver.ActionChains(self.browser).key_down(Keys.CONTROL).scroll_from_origin(
                        ScrollOrigin.from_element(box, *pointer), 0, -120 if notches > 0 else 120) \
                        .key_up(Keys.CONTROL).perform()
                self.wait_for(lambda: self.status().endswith('zoom ' + zoom))
                self.assertEqual(pointer_cell(), before)
                shows_cells(int(zoom.split()[0]) // 100)
        # A click picks the cell under the pointer.
        webdriver.ActionChains(self.browser).move_to_element_with_offset(box, *pointer).click().perform()
        x, y = (int(n) for n in before.strip('()').split(', '))
        self.wait_for(lambda: self.browser.execute_script(
            'return getComputedStyle(document.getElementById("ImgTransparent")).backgroundColor')
            == 'rgb(%d, %d, %d)' % tuple(colour(x, y)))
        # Ctrl+9: the whole picture in the view, as large as it fits (any
        # ratio below 1:1), sampled.
        view_width, view_height = self.browser.execute_script(
            'const b = document.getElementById("ScrollBox1"), d = document.getElementById("display");'
            'return [b.clientWidth - d.offsetLeft, b.clientHeight - d.offsetTop]')
        webdriver.ActionChains(self.browser).key_down(Keys.CONTROL).send_keys('9').key_up(Keys.CONTROL).perform()
        self.wait_for(lambda: not self.status().endswith('zoom 100 %'))
        # The side that binds fills the view exactly.
        by_width = view_width * 1200 <= view_height * 1500
        def fitted():
            width, height = self.canvas()[2:4]
            return width <= view_width and height <= view_height and \
                (width == view_width if by_width else height == view_height)
        self.wait_for(fitted)
        width, height = self.canvas()[2:4]
        shows_cells(*((width, 1500) if by_width else (height, 1200)))

    def test_refusals_have_the_desktops_messages(self):
        cut = os.path.join(self.scratch, 'cut.png')
        with open(os.path.join(CORPUS, 'png-rgb8.png'), 'rb') as f:
            data = f.read()
        with open(cut, 'wb') as f:
            f.write(data[:len(data) // 2])
        self.load_picture(cut)
        self.wait_for(lambda: self.element('message').get_attribute('open') is not None)
        message = self.element('messageText').text
        run = converter(self.scratch, 'cut.png')
        self.assertEqual(run.returncode, 1)
        reason = run.stderr.strip().split('cut.png: ', 1)[1]
        self.assertIn(reason, message)
        self.element('message').find_element(By.TAG_NAME, 'button').click()
        self.element('ButtSaveargb').click()
        self.wait_for(lambda: self.element('messageText').text == 'No picture is loaded')

    def test_the_corpus_in_a_batch_gives_the_converters_maps_and_refusals(self):
        pictures = sorted(n for n in os.listdir(CORPUS)
                          if not n.endswith('.map') and os.path.getsize(os.path.join(CORPUS, n)) < 4_000_000)
        for name in pictures:
            shutil.copy(os.path.join(CORPUS, name), self.scratch)
        for arguments, key, dither, fit in ((['-k', 'magenta'], 'magenta', False, ''),
                                            (['-k', '#000000', '--dither', '--fit', '24x16'], '#000000', True,
                                             '24x16')):
            with self.subTest(arguments=arguments):
                for name in os.listdir(self.downloads):
                    os.remove(os.path.join(self.downloads, name))
                self.browser.get(self.url)
                self.element('batchKey').clear()
                self.element('batchKey').send_keys(key)
                if dither:
                    self.element('batchDither').click()
                self.element('batchFit').send_keys(fit)
                self.element('batchFiles').send_keys('\n'.join(os.path.join(self.scratch, n) for n in pictures))
                self.element('batchConvert').click()
                self.wait_for(lambda: len(self.element('batchLog').text.splitlines()) == len(pictures))
                lines = self.element('batchLog').text.splitlines()
                expected_folder = tempfile.mkdtemp(dir=self.scratch)
                for name in pictures:
                    shutil.copy(os.path.join(self.scratch, name), expected_folder)
                run = converter(expected_folder, *arguments, *pictures)
                expected = run.stdout.splitlines()
                refusals = [l.replace('gridmosa-convert: ', 'refused: ') for l in run.stderr.splitlines()]
                self.assertEqual(sorted(l for l in lines if not l.startswith('refused: ')), sorted(expected))
                self.assertEqual(sorted(l for l in lines if l.startswith('refused: ')), sorted(refusals))
                archive = zipfile.ZipFile(io.BytesIO(self.downloaded('maps.zip')))
                self.assertEqual(len(archive.namelist()), len(expected))
                for member in archive.namelist():
                    with open(os.path.join(expected_folder, member), 'rb') as f:
                        self.assertEqual(archive.read(member), f.read(), member)

    def test_a_folder_gives_the_maps_of_its_pictures_with_their_paths(self):
        # (Its subfolder is called batch, as the worker's own folder is: the
        # names printed are the user's, whatever they are.)
        tree = os.path.join(self.scratch, 'tree')
        os.makedirs(os.path.join(tree, 'batch'))
        shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(tree, 'a.png'))
        shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(tree, 'batch', 'a.png'))
        self.bmp('b.bmp', 5, 3, lambda x, y: (x * 40, y * 80, 255))
        os.rename(os.path.join(self.scratch, 'b.bmp'), os.path.join(tree, 'batch', 'b.bmp'))
        with open(os.path.join(tree, 'batch', 'cut.png'), 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
        with open(os.path.join(tree, 'notes.txt'), 'w') as f:
            f.write('not a picture')
        pictures = ['tree/a.png', 'tree/batch/a.png', 'tree/batch/b.bmp', 'tree/batch/cut.png']
        self.element('batchFolder').send_keys(tree)
        began = datetime.datetime.now().replace(microsecond=0)
        self.element('batchConvert').click()
        self.wait_for(lambda: len(self.element('batchLog').text.splitlines()) == len(pictures))
        lines = self.element('batchLog').text.splitlines()
        archive = zipfile.ZipFile(io.BytesIO(self.downloaded('maps.zip')))
        # Dated when the batch ran (to the zip's two seconds), as the maps unzip.
        for info in archive.infolist():
            dated = datetime.datetime(*info.date_time)
            self.assertTrue(began - datetime.timedelta(seconds=2) <= dated <= datetime.datetime.now(),
                            (info.filename, dated, began))
        expected = os.path.join(self.scratch, 'expected')
        shutil.copytree(tree, os.path.join(expected, 'tree'))
        run = converter(expected, *pictures)
        self.assertEqual(lines, run.stdout.splitlines()[:3] + [
            l.replace('gridmosa-convert: ', 'refused: ') for l in run.stderr.splitlines()])
        self.assertEqual(archive.namelist(), ['tree/a.map', 'tree/batch/a.map', 'tree/batch/b.map'])
        self.assertEqual(self.element('batchSummary').text, '3 maps, 1 refused')
        for member in archive.namelist():
            with open(os.path.join(expected, member), 'rb') as f:
                self.assertEqual(archive.read(member), f.read(), member)

    def test_the_batch_fields_are_checked_once_by_the_converters_own_code(self):
        picture = os.path.join(self.scratch, 'a.png')
        shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), picture)
        # Nothing chosen: said, nothing run.
        self.element('batchConvert').click()
        self.wait_for(lambda: self.element('message').get_attribute('open') is not None)
        self.assertTrue(self.element('messageText').text.startswith('No picture given'))
        self.element('message').find_element(By.TAG_NAME, 'button').click()
        self.element('batchFiles').send_keys(picture)
        for field, value, arguments in (('batchFit', '480x0', ['--fit', '480x0']),
                                        ('batchFit', '6000x10', ['--fit', '6000x10']),
                                        ('batchKey', '#ff00f', ['-k', '#ff00f'])):
            self.element(field).clear()
            self.element(field).send_keys(value)
            self.element('batchConvert').click()
            self.wait_for(lambda: self.element('message').get_attribute('open') is not None)
            run = converter(self.scratch, *arguments, 'a.png')
            self.assertEqual(run.returncode, 2, run.stderr)
            said = run.stderr.splitlines()[0].replace('gridmosa-convert: ', '')
            self.assertEqual(self.element('messageText').text, said)
            self.assertEqual(self.element('batchLog').text, '', 'no picture was converted')
            self.element('message').find_element(By.TAG_NAME, 'button').click()
            self.element(field).clear()
            if field == 'batchKey':
                self.element(field).send_keys('#000000')

    def test_a_picture_removed_after_it_was_chosen_is_refused_and_the_batch_goes_on(self):
        # Load Image of it: the browser's reason, as the desktop gives the system's.
        shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(self.scratch, 'gone.png'))
        self.element('batchFiles').send_keys(os.path.join(self.scratch, 'gone.png'))
        os.remove(os.path.join(self.scratch, 'gone.png'))
        self.browser.execute_script("open('loadImage', document.getElementById('batchFiles').files[0])")
        self.wait_for(lambda: self.element('message').get_attribute('open') is not None)
        self.assertRegex(self.element('messageText').text, r'^Cannot load image "gone\.png": \S')
        self.browser.get(self.url)
        for name in ('a.png', 'gone.png', 'c.png'):
            shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(self.scratch, name))
        self.element('batchFiles').send_keys('\n'.join(
            os.path.join(self.scratch, n) for n in ('a.png', 'gone.png', 'c.png')))
        os.remove(os.path.join(self.scratch, 'gone.png'))
        self.element('batchConvert').click()
        self.wait_for(lambda: len(self.element('batchLog').text.splitlines()) == 3)
        lines = self.element('batchLog').text.splitlines()
        self.assertRegex(lines[1], r'^refused: gone\.png: \S')
        self.assertEqual([lines[0], lines[2]], converter(self.scratch, 'a.png', 'c.png').stdout.splitlines())
        archive = zipfile.ZipFile(io.BytesIO(self.downloaded('maps.zip')))
        self.assertEqual(archive.namelist(), ['a.map', 'c.map'])

    def test_a_second_picture_for_the_same_map_is_refused_as_the_converter_refuses_it(self):
        shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(self.scratch, 'tile.png'))
        shutil.copy(os.path.join(CORPUS, 'jpeg-baseline.jpg'), os.path.join(self.scratch, 'tile.jpg'))
        self.element('batchFiles').send_keys('\n'.join(
            os.path.join(self.scratch, n) for n in ('tile.png', 'tile.jpg')))
        self.element('batchConvert').click()
        self.wait_for(lambda: len(self.element('batchLog').text.splitlines()) == 2)
        archive = zipfile.ZipFile(io.BytesIO(self.downloaded('maps.zip')))
        run = converter(self.scratch, 'tile.png', 'tile.jpg')
        self.assertEqual(self.element('batchLog').text.splitlines(), run.stdout.splitlines() + [
            l.replace('gridmosa-convert: ', 'refused: ') for l in run.stderr.splitlines()])
        self.assertEqual(archive.namelist(), ['tile.map'])
        with open(os.path.join(self.scratch, 'tile.map'), 'rb') as f:
            self.assertEqual(archive.read('tile.map'), f.read())

    def test_a_file_larger_than_any_picture_is_refused_without_being_read(self):
        # 3 GB that the disk does not hold (a sparse file): the page reads no
        # more of it than the converter does, which is nothing.
        with open(os.path.join(self.scratch, 'huge.png'), 'wb') as f:
            f.truncate(3 << 30)
        self.element('batchFiles').send_keys(os.path.join(self.scratch, 'huge.png'))
        self.element('batchConvert').click()
        self.wait_for(lambda: self.element('batchLog').text != '')
        self.assertEqual(self.element('batchLog').text, converter(self.scratch, 'huge.png').stderr.strip()
                         .replace('gridmosa-convert: ', 'refused: '))

    def test_a_zip_past_its_fields_limits_is_read_through_its_zip64_records(self):
        # A batch past 4 GiB or 65,535 maps is too large to make here: the
        # same zip with the fields' limits brought down to a few bytes.
        maps = [('a.map', b'\x02\x00\x01\x00\x1f\x80\x00\x80'), ('sub/b.map', b'\x01\x00\x01\x00\xe0\x83'),
                ('c.map', b'\x01\x00\x01\x00\x00\x7c')]
        cases = (('offsets', {'offset': 40, 'count': 0xFFFF}),
                 ('entries', {'offset': 0xFFFFFFFF, 'count': 3}),
                 ('neither', {'offset': 0xFFFFFFFF, 'count': 0xFFFF}))
        for name, limits in cases:
            with self.subTest(name):
                data = self.zip_in_page(maps, limits)
                archive = zipfile.ZipFile(io.BytesIO(data))
                self.assertIsNone(archive.testzip())
                self.assertEqual([(i.filename, archive.read(i)) for i in archive.infolist()], maps)
                self.assertEqual(b'PK\x06\x06' in data, name != 'neither')
                # Info-ZIP's unzip finds the Zip64 records through their locator.
                path = os.path.join(self.scratch, name + '.zip')
                with open(path, 'wb') as f:
                    f.write(data)
                listing = subprocess.run(['unzip', '-Z1', path], capture_output=True, text=True)
                self.assertEqual((listing.returncode, listing.stdout.split()), (0, [n for n, _ in maps]))
                check = subprocess.run(['unzip', '-tq', path], capture_output=True, text=True)
                self.assertEqual(check.returncode, 0)
                self.assertNotIn('error:', check.stdout + check.stderr)  # a record unzip had to search for
                if name == 'offsets':
                    self.assertGreater(archive.infolist()[-1].header_offset, 40)

    def zip_in_page(self, maps, limits):
        """The page's zip of maps ([(name, bytes)]) with the fields' limits given."""
        encoded = self.browser.execute_async_script('''
            const [maps, limits, done] = arguments;
            const entries = maps.map(([name, hex, crc]) => ({
              name, data: new Blob([Uint8Array.from(hex.match(/../g), (h) => parseInt(h, 16))]), crc }));
            const reader = new FileReader();
            reader.onload = () => done(reader.result.split(',')[1]);
            reader.readAsDataURL(Zip(entries, new Date(), limits));''', [[n, b.hex(), zlib.crc32(b)] for n, b in maps], limits)
        return base64.b64decode(encoded)

    def test_pictures_and_a_folder_dropped_through_the_browsers_own_drag_input(self):
        """Files dragged from the desktop onto "Many pictures at once" (the
        browser's own drag input, DevTools), on the page opened from a file,
        where Chromium refuses to read a dropped entry: the pictures become
        maps all the same; a folder it will not read is named in the log with
        the way that reads it, never nothing at all."""
        pictures = []
        for name in ('png-rgb8.png', 'bmp-24.bmp'):
            pictures.append(os.path.join(self.scratch, name))
            shutil.copy(os.path.join(CORPUS, name), pictures[-1])
        folder = os.path.join(self.scratch, 'sprites')
        os.makedirs(folder)
        shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(folder, 'walk.png'))
        batch = self.element('batch')
        self.browser.execute_script('arguments[0].scrollIntoView()', batch)
        x, y = self.browser.execute_script(
            'const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + 20]', batch)

        def drop(paths):
            data = {'items': [], 'files': paths, 'dragOperationsMask': 1}
            for kind in ('dragEnter', 'dragOver', 'drop'):
                self.browser.execute_cdp_cmd('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': data})

        drop(pictures)
        self.wait_for(lambda: self.element('batchSummary').text == '2 maps, 0 refused')
        self.assertEqual(self.element('batchLog').text.count(' -> '), 2, self.element('batchLog').text)
        # The next drop's outcome in place of this one's.
        self.browser.execute_script('document.getElementById("batchSummary").textContent = ""')
        drop([folder])
        self.wait_for(lambda: self.element('batchSummary').text or self.element('message').is_displayed())
        said = self.element('batchLog').text + self.element('messageText').text
        read = self.element('batchSummary').text == '1 map, 0 refused' and 'sprites/walk.png' in said
        self.assertTrue(read or 'choose the folder with "or a folder" instead' in said, said)

    def test_a_dropped_folder_is_walked_to_its_last_batch_of_entries(self):
        # A folder hands out its entries a batch at a time, until an empty
        # batch: stand-ins for the browser's entries, as a drop gives them.
        names = self.browser.execute_async_script('''
            const done = arguments[arguments.length - 1];
            const file = (path) => ({ isDirectory: false, name: path.split('/').pop(), fullPath: '/' + path,
                                      file: (ok) => ok(new File(['x'], path.split('/').pop())) });
            const folder = (path, batches) => ({ isDirectory: true, name: path, fullPath: '/' + path,
              createReader: () => { let n = 0; return { readEntries: (ok) => ok(batches[n++] || []) }; } });
            const inner = folder('top/in', [[file('top/in/z.gif'), file('top/in/read.me')]]);
            const top = folder('top', [[file('top/b.PNG'), inner], [file('top/a.jpg')]]);
            const items = [top, file('loose.txt')].map((entry) => ({ webkitGetAsEntry: () => entry }));
            dropped(items).then(({ files }) => done(files.map((f) => f.name)));''')
        self.assertEqual(names, ['loose.txt', 'top/a.jpg', 'top/b.PNG', 'top/in/z.gif'])

    def test_first_sight_says_how_to_begin_and_the_batch_is_in_view(self):
        guide = self.element('guide')
        self.assertTrue(guide.is_displayed())
        self.assertTrue(guide.text.startswith('Load Image to begin'), guide.text)
        # On a laptop's 1280 x 800 screen (a page of about 1280 x 680 inside
        # the browser) the batch's heading shows without scrolling.
        self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                     {'width': 1280, 'height': 680, 'deviceScaleFactor': self.SCALE, 'mobile': False})
        try:
            bottom = self.browser.execute_script(
                'return document.querySelector("#batch h2").getBoundingClientRect().bottom')
            self.assertLessEqual(bottom, 680)
        finally:
            self.browser.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        self.load_picture(os.path.join(CORPUS, 'png-rgb8.png'))
        self.wait_for(lambda: 'transparent, zoom' in self.status())
        self.assertFalse(guide.is_displayed())

    def png_rgba(self, name, width, height, pixel):
        """An 8-bit RGBA PNG whose pixel (x, y) is pixel(x, y) = (r, g, b, a)."""
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
        path = os.path.join(self.scratch, name)
        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
                    chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
        return path

    def test_transparent_from_picture_gives_the_converters_map_and_is_kept(self):
        """The check box makes the picture's own transparent pixels the key,
        as -k alpha does; a batch takes alpha in its key field; the box is as
        the user left it on the next visit."""
        def pixel(x, y):
            # A transparent frame round an opaque middle holding magenta.
            inside = 0 < x < 7 and 0 < y < 5
            return (255, 0, 255, 255) if (x, y) == (3, 2) else (x * 30, y * 40, 90, 255 if inside else 100)
        picture = self.png_rgba('sprite.png', 8, 6, pixel)
        self.element('TransparentFromPicture').click()
        self.load_picture(picture)
        # What Load Image did comes last in the status, after the picture's size and count.
        self.wait_for(lambda: self.status().startswith('8 x 6, 24 transparent, zoom 100 %') and self.status().endswith(
            '    24 transparent from the picture, key 0xF840 (#F80800)'))
        self.element('ButtSaveargb').click()
        page_map = self.downloaded('sprite.map')
        run = converter(self.scratch, '-k', 'alpha', 'sprite.png')
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, 'sprite.png -> sprite.map (8 x 6, 24 transparent from the picture, '
                                     'key 0xF840 (#F80800))\n')
        with open(os.path.join(self.scratch, 'sprite.map'), 'rb') as f:
            self.assertEqual(page_map, f.read())

        self.element('batchKey').clear()
        self.element('batchKey').send_keys('alpha')
        self.element('batchFiles').send_keys(picture)
        self.element('batchConvert').click()
        self.wait_for(lambda: self.element('batchSummary').text == '1 map, 0 refused')
        self.assertEqual(self.element('batchLog').text, run.stdout.strip())

        self.browser.refresh()
        self.wait_for(lambda: self.status() == '')
        self.assertTrue(self.element('TransparentFromPicture').is_selected())
        self.load_picture(picture)
        self.wait_for(lambda: self.status().endswith('    24 transparent from the picture, key 0xF840 (#F80800)'))

    def test_frames_and_tiles_in_a_batch_give_the_converters_maps(self):
        """A batch with Frames makes a map of each frame of an animated GIF,
        with Tiles one of each tile of a sheet: the converter's maps, byte
        for byte, and its lines; a sheet of no whole tiles is refused as the
        converter refuses it."""
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'frames'))
        import frames_test
        with open(os.path.join(self.scratch, 'walk.gif'), 'wb') as f:
            f.write(frames_test.random_animation(random.Random(3), True))
        sheet = self.png_rgba('sheet.png', 4 * 6 + 3, 3 * 5 + 2,
                              lambda x, y: (x * 9, y * 15, 60, 0 if x % 7 == 6 or y % 6 == 5 else 255))
        for arguments, fields, picture in ((['-k', 'alpha', '--frames'], {'batchFrames': True}, 'walk.gif'),
                                           (['-k', 'alpha', '--tiles', '6x5+1'], {'batchTiles': '6x5+1'}, 'sheet.png'),
                                           (['--tiles', '5x5'], {'batchTiles': '5x5'}, 'sheet.png')):
            with self.subTest(arguments=arguments):
                for name in os.listdir(self.downloads):
                    os.remove(os.path.join(self.downloads, name))
                # The fields the last batch left are kept: each starts afresh.
                self.browser.execute_script("localStorage.removeItem('gridmosa-batch')")
                self.browser.get(self.url)
                self.element('batchKey').clear()
                self.element('batchKey').send_keys(arguments[1] if arguments[0] == '-k' else '#000000')
                for field, value in fields.items():
                    if value is True:
                        self.element(field).click()
                    else:
                        self.element(field).send_keys(value)
                self.element('batchFiles').send_keys(os.path.join(self.scratch, picture))
                expected_folder = tempfile.mkdtemp(dir=self.scratch)
                shutil.copy(os.path.join(self.scratch, picture), expected_folder)
                run = converter(expected_folder, *arguments, picture)
                self.element('batchConvert').click()
                self.wait_for(lambda: self.element('batchSummary').text != '')
                if run.returncode != 0:
                    self.assertEqual(self.element('batchSummary').text, '0 maps, 1 refused')
                    self.assertEqual(self.element('batchLog').text,
                                     run.stderr.strip().replace('gridmosa-convert: ', 'refused: '))
                    continue
                expected = run.stdout.splitlines()
                self.assertGreater(len(expected), 1)
                self.assertEqual(self.element('batchLog').text.splitlines(), expected)
                archive = zipfile.ZipFile(io.BytesIO(self.downloaded('maps.zip')))
                made = sorted(n for n in os.listdir(expected_folder) if n.endswith('.map'))
                self.assertEqual(sorted(archive.namelist()), made)
                for member in made:
                    with open(os.path.join(expected_folder, member), 'rb') as f:
                        self.assertEqual(archive.read(member), f.read(), member)

    def test_fit_and_dither_below_the_display_give_the_converters_map(self):
        picture = self.png_rgba('photo.png', 60, 40, lambda x, y: (4 * x, 6 * y, (x * y) % 256, 255))
        self.element('FitOnLoad').click()
        size = self.element('FitSize')
        size.clear()
        size.send_keys('24 x')
        self.wait_for(lambda: size.get_attribute('aria-invalid') == 'true')
        size.send_keys(' 16')
        self.wait_for(lambda: size.get_attribute('aria-invalid') == 'false')
        self.element('DitherOnLoad').click()
        self.load_picture(picture)
        self.wait_for(lambda: self.status().startswith('24 x 16, ') and self.status().endswith('    fitted from 60 x 40; dithered'))
        self.element('ButtSaveargb').click()
        page_map = self.downloaded('photo.map')
        run = converter(self.scratch, '--fit', '24x16', '--dither', 'photo.png')
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.scratch, 'photo.map'), 'rb') as f:
            self.assertEqual(page_map, f.read())
        self.browser.refresh()
        self.wait_for(lambda: self.status() == '')
        self.assertTrue(self.element('FitOnLoad').is_selected())
        self.assertTrue(self.element('DitherOnLoad').is_selected())
        self.assertEqual(self.element('FitSize').get_attribute('value'), '24 x 16')

    def test_keyboard_alone_picks_a_pixel_and_makes_it_the_key(self):
        picture = os.path.join(CORPUS, 'png-rgb8.png')
        self.load_picture(picture)  # what Load Image's picker hands over, as a keyboard works it too
        self.wait_for(lambda: 'transparent, zoom 100 %' in self.status())
        press = lambda *keys: webdriver.ActionChains(self.browser).send_keys(*keys).perform()
        active = lambda: self.browser.execute_script('return document.activeElement.id')
        # Tab to the picture; Cmd (a Mac's) and Plus zoom in, as Ctrl and Plus do.
        for _ in range(40):
            if active() == 'display':
                break
            press(Keys.TAB)
        self.assertEqual(active(), 'display')
        webdriver.ActionChains(self.browser).key_down(Keys.META).send_keys('+').key_up(Keys.META).perform()
        self.wait_for(lambda: self.status().endswith('zoom 200 %'))
        # The arrows move a cell at a time (2 device pixels a cell now), and
        # the status names the cell; Enter picks it.
        press(*[Keys.ARROW_RIGHT] * 6, Keys.ARROW_LEFT, *[Keys.ARROW_DOWN] * 7)
        self.wait_for(lambda: self.status().startswith('(5, 7)'))
        self.assertTrue(self.element('cursor').is_displayed())
        press(Keys.ENTER)
        # Back to Set Transparent, then Save ARGB, each with Enter.
        for button in ('ButtSetTransparent', 'ButtSaveargb'):
            for _ in range(20):
                if active() == button:
                    break
                webdriver.ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
            self.assertEqual(active(), button)
            press(Keys.ENTER)
        page_map = self.downloaded('png-rgb8.map')
        shutil.copy(picture, self.scratch)
        run = converter(self.scratch, '-k', '@5,7', 'png-rgb8.png')
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.scratch, 'png-rgb8.map'), 'rb') as f:
            self.assertEqual(page_map, f.read())

    def test_a_key_says_which_other_colours_it_takes_and_shows_them_apart(self):
        """Magenta picked where two near magentas reduce to its cell: the status
        line counts them and Show transparent paints them pink, the picked
        colour's own cells grey."""
        colours = [[(255, 0, 255), (250, 2, 251), (255, 0, 0)], [(255, 0, 255), (248, 3, 248), (255, 255, 255)]]
        self.load_picture(self.bmp('edge.bmp', 3, 2, lambda x, y: colours[y][x]))
        self.wait_for(lambda: self.status().startswith('3 x 2, 0 transparent'))
        box = self.element('ImgPix').rect
        for kind in ('mousePressed', 'mouseReleased'):
            self.browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': kind, 'x': box['x'] + 0.5, 'y': box['y'] + 0.5, 'button': 'left', 'clickCount': 1})
        self.wait_for(lambda: self.status().startswith('(0, 0)  RGB565 0xF81F'))
        self.element('ButtSetTransparent').click()
        self.wait_for(lambda: '3 x 2, 4 transparent; 2 of them were other colours in the picture, zoom' in self.status())
        self.element('ShowTransparent').click()
        grey, pink = [204, 204, 204, 255], [244, 194, 215, 255]
        def shown():
            rgba = self.canvas()[4]
            return [rgba[4 * i:4 * i + 4] for i in range(6)]
        self.wait_for(lambda: shown() == [grey, pink, [248, 0, 0, 255], grey, pink, [248, 252, 248, 255]])

    def test_a_screen_reader_hears_what_was_done_not_every_move(self):
        """The live region says what a load, a pick and Set Transparent did;
        the pointer crossing cells says nothing; the status bar itself is not
        live. The form's and the batch's Dither and Fit lie in named groups."""
        self.load_picture(os.path.join(CORPUS, 'png-rgb8.png'))
        self.wait_for(lambda: 'transparent, zoom' in self.status())
        announced = lambda: self.element('announce').get_attribute('textContent')
        self.wait_for(lambda: announced().startswith('37 x 23, '))
        self.assertEqual(self.element('announce').get_attribute('role'), 'status')
        self.assertIsNone(self.element('StatusBar').get_attribute('role'))
        self.assertIsNone(self.element('StatusBar').get_attribute('aria-live'))
        box = self.element('ImgPix').rect
        for step in range(20):
            self.browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': 'mouseMoved', 'x': box['x'] + 1.5 + step, 'y': box['y'] + 2.5})
        self.wait_for(lambda: self.status().startswith('(20, 2)'))
        self.assertTrue(announced().startswith('37 x 23, '), announced())
        for kind in ('mousePressed', 'mouseReleased'):
            self.browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': kind, 'x': box['x'] + 3.5, 'y': box['y'] + 2.5, 'button': 'left', 'clickCount': 1})
        self.wait_for(lambda: announced().startswith('(3, 2)  RGB565'))
        self.element('ButtSetTransparent').click()
        self.wait_for(lambda: announced() == self.status() and ' transparent' in announced())
        swatch = lambda: self.browser.execute_script(
            'return getComputedStyle(document.getElementById("ImgTransparent")).backgroundColor')
        self.assertNotEqual(swatch(), 'rgb(0, 0, 0)')
        # Ctrl+Z takes Set Transparent back: black, the key before it, and it is said.
        said = announced()
        webdriver.ActionChains(self.browser).key_down(Keys.CONTROL).send_keys('z').key_up(Keys.CONTROL).perform()
        self.wait_for(lambda: swatch() == 'rgb(0, 0, 0)' and announced() != said)
        groups = self.browser.execute_script('''
            return ['DitherOnLoad', 'batchDither'].map((id) =>
              document.getElementById(id).closest('[role=group]').getAttribute('aria-label'));''')
        self.assertEqual(groups, ["Load Image's choices", 'Many pictures at once'])

    def test_every_control_has_an_accessible_name(self):
        self.load_picture(os.path.join(CORPUS, 'png-rgb8.png'))
        self.wait_for(lambda: 'transparent, zoom' in self.status())
        nodes = self.browser.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        controls = {'button', 'checkbox', 'textbox', 'combobox', 'application', 'spinbutton', 'slider', 'link'}
        named = {}
        for node in nodes:
            role = node.get('role', {}).get('value')
            if node.get('ignored') or role not in controls:
                continue
            name = node.get('name', {}).get('value', '').strip()
            self.assertTrue(name, node)
            named[name] = role
        for name in ('Load Image', 'Save ARGB', 'Set Transparent', 'Show transparent', 'Transparent from picture',
                     'Fit size',
                     'Zoom in', 'Zoom out',
                     'Actual size', 'Fit the whole picture', 'Key', 'Fit', 'Dither', 'Filter', 'Convert'):
            self.assertIn(name, named)
        self.assertEqual(named['The picture: arrow keys move to a pixel, Enter picks its colour'], 'application')
        self.assertTrue(any(n.startswith('Transparent colour #') for n in named), named)
        self.assertFalse({'+', '−', '-'} & set(named), named)

    def test_the_form_has_the_windows_sizes_and_places(self):
        """On a desktop's screen the form is the windows' form: the buttons,
        the swatch and the view at their sizes, the picture where they put it."""
        self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                     {'width': 1280, 'height': 1024, 'deviceScaleFactor': self.SCALE, 'mobile': False})
        try:
            self.load_picture(os.path.join(CORPUS, 'png-rgb8.png'))
            self.wait_for(lambda: 'transparent, zoom' in self.status())
            measured = self.browser.execute_script('''
                const box = id => document.getElementById(id).getBoundingClientRect();
                const buttons = ['ButtSelectDir', 'ButtLoad', 'ButtLoadargb', 'ButtSaveargb', 'ButtSetTransparent'];
                const view = document.getElementById('ScrollBox1'), inside = view.getBoundingClientRect();
                const picture = box('ImgPix');
                return {heights: buttons.map(id => box(id).height),
                        narrowest: Math.min(...buttons.map(id => box(id).width)),
                        swatch: [box('ImgTransparent').width, box('ImgTransparent').height],
                        picture: [picture.left - inside.left - view.clientLeft, picture.top - inside.top - view.clientTop],
                        onPage: [picture.left, picture.top],
                        view: inside.height};''')
        finally:
            self.browser.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        self.assertEqual(measured['heights'], [23] * 5)
        self.assertGreaterEqual(measured['narrowest'], 101)
        self.assertEqual(measured['swatch'], [29, 28])
        # Where they put it, moved by less than a pixel onto a whole pixel of
        # the page (the text above may end at a fraction of one), where the
        # browser draws it as its box says.
        for got, place in zip(measured['picture'], [9, 10]):
            self.assertLess(abs(got - place), 1, measured['picture'])
        self.assertEqual(measured['onPage'], [round(at) for at in measured['onPage']])
        self.assertEqual(measured['view'], 500)

    def test_a_phone_shows_the_page_without_sideways_scrolling(self):
        self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                     {'width': 390, 'height': 844, 'deviceScaleFactor': self.SCALE, 'mobile': True})
        try:
            folder = os.path.join(self.scratch, 'a folder with a rather long name for a phone', 'and another')
            os.makedirs(folder)
            shutil.copy(os.path.join(CORPUS, 'png-rgb8.png'), os.path.join(folder, 'a-long-picture-name.png'))
            self.element('batchFolder').send_keys(os.path.dirname(folder))
            self.element('batchConvert').click()
            self.wait_for(lambda: self.element('batchSummary').text == '1 map, 0 refused')
            fits = self.browser.execute_script('''
                const page = document.documentElement, log = document.getElementById('batchLog');
                return [page.scrollWidth <= page.clientWidth, log.scrollWidth <= log.clientWidth];''')
            self.assertEqual(fits, [True, True])
            # Buttons a finger can hit, each field under its label's words.
            for button in self.browser.find_elements(By.CSS_SELECTOR, '#panel button, #batchFields button'):
                self.assertGreaterEqual(button.size['height'], 44, button.get_attribute('id'))
            for label in self.browser.find_elements(By.CSS_SELECTOR, '#batchFields label'):
                field = label.find_element(By.CSS_SELECTOR, 'input, select')
                if field.get_attribute('type') != 'checkbox':
                    self.assertEqual(field.location['x'], label.location['x'], label.text)
                    self.assertGreater(field.location['y'], label.location['y'], label.text)
        finally:
            self.browser.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_a_touch_screen_gives_every_control_a_fingers_target(self):
        """On a phone's touch screen every control a user reaches is at least
        44 x 44 CSS pixels (a check box with its words, which stay on its
        line), the form's and the batch's alike."""
        cdp = self.browser.execute_cdp_cmd
        cdp('Emulation.setDeviceMetricsOverride', {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})
        cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        try:
            self.browser.get(self.url)
            self.wait_for(lambda: self.browser.execute_script('return matchMedia("(pointer: coarse)").matches'))
            small = self.browser.execute_script('''
                const small = [];
                for (const control of document.querySelectorAll('button, input, select')) {
                  if (control.closest('[hidden], dialog') || control.id === 'colour' || control.type === 'hidden') continue;
                  // A check box is hit through its label, its words beside it.
                  const target = control.type === 'checkbox' ? control.closest('label') : control;
                  const box = target.getBoundingClientRect();
                  const oneLine = control.type !== 'checkbox' || box.height < 2 * 44;
                  if (box.width < 44 || box.height < 44 || !oneLine)
                    small.push((control.id || target.textContent.trim()) + ' ' + Math.round(box.width) + ' x ' + Math.round(box.height));
                }
                return small;''')
            self.assertEqual(small, [])
        finally:
            cdp('Emulation.setTouchEmulationEnabled', {'enabled': False})
            cdp('Emulation.clearDeviceMetricsOverride', {})

    def test_the_batch_fields_are_kept_for_the_next_visit(self):
        for name, text in (('batchKey', 'magenta'), ('batchFit', '24x16')):
            self.element(name).clear()
            self.element(name).send_keys(text, Keys.TAB)
        self.element('batchDither').click()
        self.element('batchFilter').send_keys('nearest')
        self.browser.refresh()
        self.wait_for(lambda: self.element('batchKey').get_attribute('value') == 'magenta')
        self.assertEqual(self.element('batchFit').get_attribute('value'), '24x16')
        self.assertTrue(self.element('batchDither').is_selected())
        self.assertEqual(self.element('batchFilter').get_attribute('value'), 'nearest')
        # Typed just before a reload, the field not left: kept too.
        self.element('batchTiles').send_keys('16x16')
        self.element('FitSize').clear()
        self.element('FitSize').send_keys('320 x 240')
        self.browser.refresh()
        self.wait_for(lambda: self.element('batchTiles').get_attribute('value') == '16x16')
        self.assertEqual(self.element('FitSize').get_attribute('value'), '320 x 240')

    def test_a_pasted_picture_is_loaded(self):
        with open(os.path.join(CORPUS, 'png-rgb8.png'), 'rb') as f:
            encoded = base64.b64encode(f.read()).decode()
        self.browser.execute_script('''
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const data = new DataTransfer();
            data.items.add(new File([bytes], 'image.png', { type: 'image/png' }));
            document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));''', encoded)
        self.wait_for(lambda: self.status().startswith('37 x 23'))
        self.assertEqual(self.element('caption').text, 'image.png')

    def test_the_page_asks_only_for_its_own_files(self):
        Recording.asked.clear()
        self.browser.get(self.url)
        self.load_picture(os.path.join(CORPUS, 'png-rgb8.png'))
        self.wait_for(lambda: 'transparent, zoom' in self.status())
        origin = self.url.rsplit('/', 1)[0] + '/'
        asked = set()
        for entry in self.browser.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                asked.add(message['params']['request']['url'])
        self.assertTrue(asked)
        for url in asked:
            self.assertTrue(url.startswith(origin) or url.startswith('blob:') or url.startswith('data:'), url)
        own = {'index.html', 'layout.css', 'page.css', 'page.js', 'worker-source.js', 'zip.js'}
        self.assertTrue({origin + name for name in own} <= asked, asked)
        # Served, the page's files are all the server sees; from disk, nothing.
        served = {path.lstrip('/') for path in Recording.asked}
        self.assertEqual(served - {'icon.svg'}, own if self.SERVED else set())

    def test_the_page_may_reach_no_other_address(self):
        """Its policy refuses every other address to the page, and to a worker
        made as it makes its own: what a mistake or a hostile picture's name
        might make it ask for."""
        Recording.asked.clear()
        other = self.served_url.replace('127.0.0.1', 'localhost').replace('index.html', 'page.css')
        outcomes = self.browser.execute_async_script('''
            const [url, done] = arguments;
            const page = fetch(url).then(() => 'fetched', () => 'refused');
            const code = 'fetch(' + JSON.stringify(url) + ').then(() => postMessage("fetched"),' +
                         ' () => postMessage("refused"))';
            const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
            const inWorker = new Promise((resolve) => { worker.onmessage = (event) => resolve(event.data); });
            Promise.all([page, inWorker]).then(done);''', other)
        self.assertEqual(outcomes, ['refused', 'refused'])
        self.assertEqual(Recording.asked, [])


class PageAtTwiceTheScaleTest(PageTest):
    """The page on a screen of twice the density (a Retina Mac, a Chromebook)."""
    SCALE = 2


class ServedPageTest(PageTest):
    """The page from a web site."""
    SERVED = True


def load_tests(loader, tests, pattern):
    # Every test on the page opened from disk at the screen's usual density;
    # at twice it, the display's own; served, the user's journey and what it
    # may ask for.
    suite = loader.loadTestsFromTestCase(PageTest)
    suite.addTest(PageAtTwiceTheScaleTest('test_every_device_pixel_shows_its_cell_and_a_click_picks_it'))
    for name in ('test_load_pick_set_save_and_load_the_map_back', 'test_the_page_asks_only_for_its_own_files',
                 'test_the_page_may_reach_no_other_address'):
        suite.addTest(ServedPageTest(name))
    return suite


if __name__ == '__main__':
    unittest.main(verbosity=2)
