#!/usr/bin/env python3
"""The web page against the native converter on the same machine: the
benchmark's 5000 x 5000 photo as PNG, JPEG and BMP, each converted by the
page's worker from the file as a user chooses it (the converter's own
per-file work as WebAssembly, in Debian's chromium, headless), by
build/convert/gridmosa-convert, and as a converter written in the page's
JavaScript would do it with the browser's own decoder (createImageBitmap,
getImageData, then a loop to 16-bit cells); medians, the page's ratio to the
native converter, and how long the browser itself takes to hand over the
file's bytes;
then the longest the page itself stopped (between two beats of a
50 ms timer) while its worker loaded each photo into the form and the page
painted its view. Not a test: figures for docs/web.md.

    /usr/bin/python3 bench/web_bench.py [repetitions]     (after scripts/web-build.sh
                                                          and a build with the benchmarks)
"""
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SITE = os.path.join(ROOT, 'build-web', 'site')
CONVERTER = os.path.join(ROOT, 'build', 'convert', 'gridmosa-convert')
PICTURES = os.path.join(ROOT, 'build', 'bench', 'gridmosa_convert_bench')
repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 3


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


folder = tempfile.mkdtemp(prefix='gridmosa-web-bench-')
subprocess.run([PICTURES, '--pictures', folder], check=True)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=SITE))
threading.Thread(target=server.serve_forever, daemon=True).start()
options = webdriver.ChromeOptions()
options.binary_location = '/usr/bin/chromium'
for argument in ('--headless=new', '--no-sandbox', '--disable-gpu'):
    options.add_argument(argument)
browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
browser.set_script_timeout(600)
browser.get('http://127.0.0.1:%d/index.html' % server.server_address[1])

print('%-10s %10s %10s %18s %8s %14s' % ('picture', 'native s', 'page s', 'browser decoder s', 'ratio',
                                         'browser read s'))
stops = []
for kind in ('png', 'jpg', 'bmp'):
    path = os.path.join(folder, 'photo.' + kind)
    # Chosen as a user chooses it: the worker reads it from the disk.
    browser.find_element(By.ID, 'batchFiles').clear()
    browser.find_element(By.ID, 'batchFiles').send_keys(path)
    native, page, read, decoder = [], [], [], []
    for _ in range(repetitions):
        start = time.perf_counter()
        subprocess.run([CONVERTER, '-q', '-k', 'none', path], check=True)
        native.append(time.perf_counter() - start)
        seconds = browser.execute_async_script('''
            const done = arguments[arguments.length - 1];
            const file = document.getElementById('batchFiles').files[0];
            const start = performance.now();
            request('convert', {name: arguments[0], file, key: 'none', dither: false,
                                fit: '', nearest: false, frames: false, tiles: '', batch: Math.random()})
              .then((result) => done(result.error ? -1 : (performance.now() - start) / 1000));''', 'photo.' + kind)
        if seconds < 0:
            sys.exit('the page refused photo.' + kind)
        page.append(seconds)
        # What the browser alone takes to hand over the file's bytes, however
        # a page asks for them: part of the page's time that no code of the
        # page's can take away.
        read.append(browser.execute_async_script('''
            const done = arguments[arguments.length - 1];
            const start = performance.now();
            document.getElementById('batchFiles').files[0].arrayBuffer()
              .then(() => done((performance.now() - start) / 1000));'''))
        # The browser's own decoder, and the cells a JavaScript loop makes of its pixels.
        decoder.append(browser.execute_async_script('''
            const done = arguments[arguments.length - 1];
            const file = document.getElementById('batchFiles').files[0];
            const start = performance.now();
            createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' }).then((bitmap) => {
              const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
              const context = canvas.getContext('2d', { willReadFrequently: true });
              context.drawImage(bitmap, 0, 0);
              const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
              const cells = new Uint16Array(bitmap.width * bitmap.height);
              for (let i = 0, j = 0; j < cells.length; i += 4, ++j)
                cells[j] = (rgba[i] & 0xF8) << 8 | (rgba[i + 1] & 0xFC) << 3 | rgba[i + 2] >> 3;
              done(cells[cells.length - 1] >= 0 ? (performance.now() - start) / 1000 : -1);
            });'''))
    n, p = statistics.median(native), statistics.median(page)
    print('%-10s %10.3f %10.3f %18.3f %7.2fx %14.3f' % ('photo.' + kind, n, p, statistics.median(decoder), p / n,
                                                      statistics.median(read)))
    stops.append(browser.execute_async_script('''
        const done = arguments[arguments.length - 1];
        const file = document.getElementById('batchFiles').files[0];
        let last = performance.now(), longest = 0;
        const beat = setInterval(() => {
          const now = performance.now();
          longest = Math.max(longest, now - last);
          last = now;
        }, 50);
        request('loadImage', {name: arguments[0], file})
          .then(() => new Promise((painted) => setTimeout(painted, 500)))
          .then(() => { clearInterval(beat); done(longest); });''', 'photo.' + kind))
print('the page stopped for at most %s ms while the photos loaded into the form'
      % ', '.join('%.0f' % s for s in stops))
browser.quit()
server.shutdown()
shutil.rmtree(folder)
print('%d repetitions; the page\'s time is from handing the chosen file to its worker to having the map back'
      % repetitions)
