// The page: the form's buttons, the display on a canvas, the status bar and
// messages, and batches of pictures. Every command runs in the worker, in
// Gridmosa's own code; this file only shows what it tells.
'use strict';

const $ = (id) => document.getElementById(id);
// The worker from code this page already holds (worker-source.js): a page
// opened from disk may start no worker by address.
const worker = startWorker();
const pending = new Map();
let nextId = 1;
let folder = null;  // a folder the browser lets the page write maps into

// What a screen reader is told: what an action did (a load, a pick, a save,
// Set Transparent), once it is done; never the cell under a moving pointer.
const announcedOps = new Set(['loadImage', 'loadMap', 'save', 'click', 'setTransparent', 'undo', 'chooseColour']);
const announcing = new Set();  // the requests whose answers are said
function announce(text) { $('announce').textContent = text; }

function request(op, args = {}, transfer = []) {
  const id = nextId++;
  const picking = op === 'frameKey' && viewKeys.get(args.name + (args.control ? '+control' : '')) === 'Pick';
  if (announcedOps.has(op) || picking) announcing.add(id);
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ id, op, args }, transfer);
  });
}

// A request whose latest arguments alone matter (the pointer, the view's
// pixels): one at a time, and while one is out only the newest waits.
function latest(send) {
  let running = false, waiting = null;
  const go = async (args) => {
    if (running) { waiting = args; return; }
    running = true;
    await send(args);
    running = false;
    if (waiting !== null) { const next = waiting; waiting = null; go(next); }
  };
  return go;
}

function startWorker() {
  try {
    return new Worker(URL.createObjectURL(new Blob([gridmosaWorkerSource], { type: 'text/javascript' })));
  } catch (error) {
    stopped(error.message);
    return { postMessage() {} };
  }
}

// What stops the page from working at all, said on it in place of the form.
function stopped(reason) {
  $('stopped').textContent = 'Gridmosa cannot run in this browser (' + reason + '). ' +
    'Open index.html from the unzipped folder in a current Chrome, Edge, Firefox or Safari.';
  $('stopped').hidden = false;
  for (const button of document.querySelectorAll('button, input')) button.disabled = true;
}

function show(text) {
  $('messageText').textContent = text;
  if (!$('message').open)
    $('message').showModal();
}

worker.onerror = (event) => stopped(event.message || 'its converter did not start');

worker.onmessage = ({ data }) => {
  if (data.progress !== undefined) {
    $('StatusBar').textContent = 'Loading ' + loading + ': ' + data.progress + ' %';
    document.body.style.cursor = 'progress';
    return;
  }
  document.body.style.cursor = '';
  const { id, events, state, result } = data;
  for (const [kind, text] of events) {
    if (kind === 'caption') { $('caption').textContent = text.replace(/^\/work\//, ''); document.title = $('caption').textContent; }
    else if (kind === 'status') { $('StatusBar').textContent = text; $('StatusBar').title = text; }
    else if (kind === 'message' || kind === 'error') show(text.replaceAll('/work/', ''));
  }
  if (announcing.delete(id)) announce($('StatusBar').textContent);
  if (state) {
    const swatch = '#' + state.swatch.toString(16).padStart(6, '0').toUpperCase();
    $('ImgTransparent').style.background = swatch;
    $('ImgTransparent').setAttribute('aria-label', 'Transparent colour ' + swatch + ': choose another');
    $('colour').value = swatch.toLowerCase();  // the chooser opens at the swatch's colour
    $('guide').hidden = state.showing;
    zoomed = { width: state.zoomedWidth, height: state.zoomedHeight };
    picture = { width: state.showing ? state.width : 0, height: state.height };
    frame = state.frame;
    placeCursor();
    $('display').style.width = zoomed.width / ratio() + 'px';
    $('display').style.height = zoomed.height / ratio() + 'px';
    if (events.some(([kind]) => kind === 'display'))
      refresh();
  }
  const resolve = pending.get(id);
  pending.delete(id);
  if (resolve) resolve(result);
};

// ---- the display: the scroll box holds an element of the zoomed display's
// size, and the canvas covers only the part of it in view, painted by the
// worker as the windows paint theirs. The commands count the display in
// device pixels, as the windows do: one cell a device pixel at 1:1, whole
// device pixels a cell when zoomed, unsmoothed on a screen of any density.

// Device pixels a CSS pixel.
const ratio = () => window.devicePixelRatio || 1;
let zoomed = { width: 0, height: 0 };  // the display's size in device pixels
let picture = { width: 0, height: 0 };  // in cells; 0 wide before the first picture
let painted = { left: 0, top: 0 };  // the display's device pixel at the canvas's corner

// Where the scroll box's view starts in the display's device pixels
// (negative while its margin shows), and how large the view is.
function view() {
  const box = $('ScrollBox1'), r = ratio();
  return {
    left: Math.round((box.scrollLeft - $('display').offsetLeft) * r),
    top: Math.round((box.scrollTop - $('display').offsetTop) * r),
    width: Math.round(box.clientWidth * r), height: Math.round(box.clientHeight * r),
  };
}

function scrollTo(point) {
  $('ScrollBox1').scrollLeft = point.x / ratio() + $('display').offsetLeft;
  $('ScrollBox1').scrollTop = point.y / ratio() + $('display').offsetTop;
}

// The fewest device pixels that make a whole number of CSS pixels (3 at a
// ratio of 1.5 or 3, 5 at 1.25); 1 where no small number does. The canvas
// starts and ends on such a run: a browser that draws a layer on whole CSS
// pixels then draws each canvas pixel on one device pixel.
function wholeRun(r) {
  for (let run = 1; run <= 16; run++)
    if (Math.abs(run / r - Math.round(run / r)) < 1e-6) return run;
  return 1;
}

const refresh = latest(async () => {
  const shown = view(), r = ratio(), run = wholeRun(r);
  const start = (at) => Math.floor(Math.max(at, 0) / run) * run;
  const end = (at, length) => (at > 0 ? Math.ceil(Math.min(at, length) / run) * run : 0);
  const left = start(shown.left), top = start(shown.top);
  const width = Math.max(0, end(shown.left + shown.width, zoomed.width) - left);
  const height = Math.max(0, end(shown.top + shown.height, zoomed.height) - top);
  const rgba = await request('render', { left, top, width, height });
  const canvas = $('ImgPix');
  painted = { left, top };
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = width / r + 'px';
  canvas.style.height = height / r + 'px';
  // The canvas's corner on the page on a run too: the display may lie at a
  // fraction of a CSS pixel (the text above it), and the browser then draws
  // the canvas up to a device pixel from where its box says.
  const page = $('display').getBoundingClientRect(), unit = run / r;
  const onRun = (at) => Math.round(at / unit) * unit - at;
  canvas.style.left = left / r + onRun(page.left + left / r) + 'px';
  canvas.style.top = top / r + onRun(page.top + top / r) + 'px';
  if (width > 0 && height > 0)
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
});
// The commands keep the pointer's place in the view: a scroll moves the cell
// under it, and the pick, without any motion of the pointer.
const scrolled = latest((point) => request('scrolled', point));
$('ScrollBox1').onscroll = () => { const shown = view(); scrolled({ x: shown.left, y: shown.top }); refresh(); };
new ResizeObserver(() => refresh()).observe($('ScrollBox1'));
// The page zoomed by the browser, or moved to a screen of another density:
// the same device pixels take other CSS sizes.
function followRatio() {
  $('display').style.width = zoomed.width / ratio() + 'px';
  $('display').style.height = zoomed.height / ratio() + 'px';
  refresh();
  matchMedia('(resolution: ' + ratio() + 'dppx)').addEventListener('change', followRatio, { once: true });
}
followRatio();

// The pointer's place in the display's device pixels, with its fraction. A
// pointer event's position keeps its fraction of a CSS pixel (a click's is
// rounded to a whole one). Over the canvas, the place in the canvas's pixels
// of the middle of the device pixel under the pointer, where the browser
// shows the canvas: the canvas's box may lie a fraction of a device pixel
// off, or be a fraction larger or smaller than its pixels where a CSS pixel
// holds a ratio such as 3 device pixels. The commands take the pixel that
// holds the place.
function pointAt(event) {
  const r = ratio(), deviceX = Math.floor(event.clientX * r + 1e-6), deviceY = Math.floor(event.clientY * r + 1e-6);
  const canvas = $('ImgPix'), box = canvas.getBoundingClientRect();
  const across = (device, start, length, pixels, from) => {
    const at = (device + 0.5 - start * r) * pixels / (length * r);
    return at >= 0 && at < pixels ? from + at : null;
  };
  const x = canvas.width ? across(deviceX, box.left, box.width, canvas.width, painted.left) : null;
  const y = canvas.height ? across(deviceY, box.top, box.height, canvas.height, painted.top) : null;
  if (x !== null && y !== null) return { x, y };
  const display = $('display').getBoundingClientRect();
  return { x: event.clientX * r - Math.round(display.left * r), y: event.clientY * r - Math.round(display.top * r) };
}

// Zoom by steps (0: 1:1) about a point of the view: the point of the picture
// under it stays there.
async function zoomAbout(steps, pointerX, pointerY) {
  const shown = view();
  const kept = await request('zoom', { steps, scrollX: shown.left, scrollY: shown.top, pointerX, pointerY });
  scrollTo(kept);
  refresh();
}
function zoomAboutMiddle(steps) {
  const shown = view();
  return zoomAbout(steps, Math.floor(shown.width / 2), Math.floor(shown.height / 2));
}
async function zoomToFit() {
  const shown = view(), r = ratio();
  await request('fit', { width: shown.width - Math.round($('display').offsetLeft * r),
                         height: shown.height - Math.round($('display').offsetTop * r) });
  scrollTo({ x: -$('display').offsetLeft * r, y: -$('display').offsetTop * r });
}
$('ScrollBox1').addEventListener('wheel', async (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.deltaY === 0)
    return;
  event.preventDefault();  // not the browser's own zoom of the page
  const box = $('ScrollBox1').getBoundingClientRect(), shown = view();
  // In the commands' units, 120 a notch. A mouse's notch comes as one
  // movement of 50 pixels or more (browsers differ), or as lines or a page;
  // a trackpad's pinch as many small ones, which add up.
  const pixels = event.deltaMode === 0 && Math.abs(event.deltaY) < 50;
  const units = pixels ? -event.deltaY * 1.2 : -Math.sign(event.deltaY) * 120;
  const kept = await request('wheelZoom', {
    units, scrollX: shown.left, scrollY: shown.top,
    pointerX: Math.round((event.clientX - box.left - $('ScrollBox1').clientLeft) * ratio()),
    pointerY: Math.round((event.clientY - box.top - $('ScrollBox1').clientTop) * ratio()),
  });
  if (kept) { scrollTo(kept); refresh(); }
}, { passive: false });
// Ctrl, or Cmd on a Mac, with the keys the tooltips name.
const modifier = /Mac|iPhone|iPad/.test(navigator.platform) ? 'Cmd' : 'Ctrl';
for (const button of document.querySelectorAll('#zoom button'))
  button.title = button.getAttribute('aria-label') + ' (' + modifier + '+' +
    button.dataset.keys.replace('Ctrl', modifier) + ')';
// The view's keys, from the table every window answers them by: an action
// a key, with Ctrl (Cmd on a Mac) or without.
const viewKeys = new Map();
request('viewKeys').then((keys) => {
  for (const { name, control, action } of keys) viewKeys.set(name + (control ? '+control' : ''), action);
});
function keyAction(event) {
  if (event.altKey) return undefined;
  return viewKeys.get(event.key + (event.ctrlKey || event.metaKey ? '+control' : ''));
}
const zoomKeys = { ZoomIn: () => zoomAboutMiddle(1), ZoomOut: () => zoomAboutMiddle(-1),
                   ZoomActual: () => zoomAboutMiddle(0), ZoomFit: () => zoomToFit() };
document.addEventListener('keydown', (event) => {
  const action = keyAction(event);
  const zoom = zoomKeys[action];
  if (zoom) { event.preventDefault(); zoom(); }
  // Ctrl+Z (Cmd+Z) undoes Set Transparent, except in a text field, whose own it is.
  if (action === 'Undo' && !event.target.matches('input:not([type=checkbox]), select, textarea')) {
    event.preventDefault();
    request('undo');
  }
});
$('zoomIn').onclick = () => zoomAboutMiddle(1);
$('zoomOut').onclick = () => zoomAboutMiddle(-1);
$('zoomActual').onclick = () => zoomAboutMiddle(0);
$('zoomFit').onclick = () => zoomToFit();

// The worker reads a chosen file itself, where the browser keeps it, and only
// as much of it as it needs.
// A picture's name is said at once, with the page busy, as the windows say
// it: a large one takes a moment before its first progress.
let loading = '';
function open(op, file) {
  if (op === 'loadImage' && file) {
    loading = file.name;
    $('StatusBar').textContent = 'Loading ' + loading + '\u2026';
    document.body.style.cursor = 'progress';
  }
  return request(op, file ? { name: file.name, file } : { name: '', file: null });
}

function download(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function keep(name, bytes) {
  if (folder) {
    try {
      const file = await folder.getFileHandle(name, { create: true });
      const writable = await file.createWritable();
      await writable.write(bytes);
      await writable.close();
      return;
    } catch (error) {
      show(name + ': ' + error.message);
      return;
    }
  }
  download(name, bytes);
}

// Load Image and Load ARGB: the browser's file picker; a file chosen runs the
// command on it, a cancelled picker runs it cancelled ("Open file was cancelled").
for (const [button, input, op] of [['ButtLoad', 'pictureFile', 'loadImage'], ['ButtLoadargb', 'mapFile', 'loadMap']]) {
  $(button).onclick = () => { $(input).value = ''; $(input).click(); };
  $(input).onchange = () => { if ($(input).files[0]) open(op, $(input).files[0]); };
  $(input).oncancel = () => open(op, null);
}
$('ButtSaveargb').onclick = async () => {
  // A large map takes a moment to write: say so while it does.
  $('busy').hidden = false;
  document.body.style.cursor = 'progress';
  try {
    const saved = await request('save');
    if (saved) await keep(saved.name, saved.bytes);
  } finally {
    $('busy').hidden = true;
    document.body.style.cursor = '';
  }
};
$('ButtSetTransparent').onclick = () => request('setTransparent');
$('ShowTransparent').onchange = () => request('showTransparent');
// Load Image's choices below the display, as the user left them last time,
// kept in this browser. A fit size that is not one is marked, and fits nothing.
const formChoices = ['TransparentFromPicture', 'FitOnLoad', 'FitSize', 'DitherOnLoad'];
async function takeLoadChoices() {
  const sizeIsOne = await request('loadChoices', {
    fromPicture: $('TransparentFromPicture').checked, fit: $('FitOnLoad').checked,
    size: $('FitSize').value, dither: $('DitherOnLoad').checked,
  });
  $('FitSize').setAttribute('aria-invalid', String(!sizeIsOne));
}
// Fields kept in this browser as the user leaves them: read back as the page
// opens, written at every change, a key typed just before a reload included.
function keepFields(storageKey, names, changed = () => {}) {
  const value = (name) => ($(name).type === 'checkbox' ? $(name).checked : $(name).value);
  try {
    const saved = JSON.parse(localStorage.getItem(storageKey) || '{}');
    for (const name of names)
      if (name in saved) $(name)[$(name).type === 'checkbox' ? 'checked' : 'value'] = saved[name];
  } catch { /* storage refused or spoiled: the fields as the page gives them */ }
  const write = () => {
    changed();
    const fields = Object.fromEntries(names.map((name) => [name, value(name)]));
    try { localStorage.setItem(storageKey, JSON.stringify(fields)); } catch { /* not kept */ }
  };
  for (const name of names)
    for (const kind of ['input', 'change']) $(name).addEventListener(kind, write);
}
keepFields('gridmosa-form', formChoices, takeLoadChoices);
takeLoadChoices();
$('ImgTransparent').ondblclick = () => $('colour').click();
$('ImgTransparent').onkeydown = (event) => {
  if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); $('colour').click(); }
};
$('colour').onchange = () => request('chooseColour', { rgb: parseInt($('colour').value.slice(1), 16) });
const pointer = latest((point) => request('pointer', point));
// A press and release of the main button, or a tap, picks the cell under it;
// a touch that turns into a scroll is cancelled and picks nothing.
let pressed = null;
$('display').onpointermove = (event) => pointer(pointAt(event));
$('display').onpointerleave = () => request('pointerLeft');
$('display').onpointerdown = (event) => { pressed = event.isPrimary && event.button === 0 ? event.pointerId : null; };
$('display').onpointercancel = () => { pressed = null; };
$('display').onpointerup = async (event) => {
  if (pressed !== event.pointerId || event.button !== 0) return;
  pressed = null;
  await request('click', pointAt(event));  // the keyboard's frame follows
};

// ---- the keyboard's frame: on the focused display, the arrow keys move it a
// cell at a time (zoomed out, as many cells as a device pixel holds), and
// Enter or Space picks its cell as a click there does. The commands keep it;
// it follows the last click or tap.
let frame = null;  // the frame's cell and square (device pixels), as the commands keep it
function placeCursor() {
  const shown = $('cursor');
  shown.hidden = !(picture.width > 0 && frame && document.activeElement === $('display'));
  if (!frame) return;
  const r = ratio();
  shown.style.left = (frame.left - 1) / r + 'px';
  shown.style.top = (frame.top - 1) / r + 'px';
  shown.style.width = shown.style.height = (frame.side + 2) / r + 'px';
}
function cursorInView() {
  const box = $('ScrollBox1'), shown = $('cursor');
  const left = shown.offsetLeft + $('display').offsetLeft, top = shown.offsetTop + $('display').offsetTop;
  if (left < box.scrollLeft || left + shown.offsetWidth > box.scrollLeft + box.clientWidth)
    box.scrollLeft = left - box.clientWidth / 2;
  if (top < box.scrollTop || top + shown.offsetHeight > box.scrollTop + box.clientHeight)
    box.scrollTop = top - box.clientHeight / 2;
}
$('display').onfocus = () => placeCursor();
$('display').onblur = () => { $('cursor').hidden = true; };
$('display').onkeydown = async (event) => {
  const action = keyAction(event);
  if (!picture.width || !action || !(action.startsWith('Frame') || action === 'Pick'))
    return;
  event.preventDefault();  // not the scroll box's own scroll
  await request('frameKey', { name: event.key, control: event.ctrlKey || event.metaKey });
  cursorInView();
};

// Select Directory: where the browser lets a page write into a folder the
// user chose, maps are saved there; elsewhere they are downloaded.
$('ButtSelectDir').onclick = async () => {
  if (!window.showDirectoryPicker) {
    show('This browser does not let a page write into a folder: maps are downloaded, as its settings say.');
    return;
  }
  try {
    folder = await window.showDirectoryPicker({ mode: 'readwrite' });
    $('folder').textContent = 'Maps are saved in the folder ' + folder.name + '.';
  } catch {
    show('Select Directory was cancelled');
  }
};

// A file dropped on the form: a picture runs Load Image's steps, a .map Load ARGB's.
$('form').ondragover = (event) => event.preventDefault();
$('form').ondrop = (event) => {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (file) open(/\.map$/i.test(file.name) ? 'loadMap' : 'loadImage', file);
};

// ---- batches: the converter's work, one picture after the other, in a zip.
// files: [{file, name}], name the path the map takes in the zip (a picture's
// path inside a folder dropped or chosen, else its own name).
let nextBatch = 1;
async function convertAll(files, notes = []) {
  // The fields as the converter's options, checked once by its own code.
  const choices = {
    key: $('batchKey').value.trim(), dither: $('batchDither').checked,
    fit: $('batchFit').value.trim(), nearest: $('batchFilter').value === 'nearest',
    frames: $('batchFrames').checked, tiles: $('batchTiles').value.trim(),
  };
  $('batchSummary').textContent = '';
  const wrong = await request('batchError', choices);
  if (wrong) { show(wrong); return; }
  $('batchLog').textContent = notes.join('\n');
  if (files.length === 0) {
    show(notes.length ? notes.join('\n') : 'No picture given: choose pictures or a folder, or drop them here.');
    return;
  }
  const log = [...notes];
  const entries = [];
  let refused = notes.length;
  const batch = nextBatch++;
  for (const { file, name } of files) {
    const result = await request('convert', { name, file, ...choices, batch });
    if (!result) { log.push('refused: ' + name + ': ' + $('messageText').textContent); ++refused; }  // the worker's own error
    else if (result.error) { log.push('refused: ' + result.error); ++refused; }
    else {
      for (const map of result.maps) {
        log.push(map.line);
        // Kept by the browser as a Blob, which it may hold outside the page.
        entries.push({ name: map.name, data: new Blob([map.bytes]), crc: map.crc });
      }
    }
    $('batchLog').textContent = log.join('\n');
  }
  const count = (n, noun) => n + ' ' + noun + (n === 1 ? '' : 's');
  $('batchSummary').textContent = count(entries.length, 'map') + ', ' + refused + ' refused';
  if (entries.length) download('maps.zip', Zip(entries));
}

// In a folder, the files named as pictures are (others are left alone, as a
// shell's *.png would leave them), in the order of their paths.
const pictureName = /\.(bmp|jpe?g|png|gif)$/i;
function picturesOfFolder(files) {
  return files.filter(({ name }) => pictureName.test(name))
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

// What was dropped: files as they are, folders walked for their pictures;
// and what could not be read, for the log. A page opened from a file
// (file://) may not read a dropped entry (Chromium refuses it): a loose file
// is then taken from the drop's own files (files, taken while the drop
// lasts), and a folder is named with the way that reads it.
async function dropped(items, files = []) {
  const loose = [], inFolders = [], notes = [];
  const entries = [...items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (entries.length === 0)
    return { files: files.map((file) => ({ file, name: file.name })), notes };
  const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));
  const walk = async (folder) => {
    const reader = folder.createReader();
    for (;;) {
      // A folder's entries come a batch at a time, until an empty one.
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) return;
      for (const entry of batch) {
        if (entry.isDirectory) await walk(entry);
        else inFolders.push({ file: await fileOf(entry), name: entry.fullPath.replace(/^\//, '') });
      }
    }
  };
  for (const entry of entries) {
    if (entry.isDirectory) {
      try { await walk(entry); } catch {
        notes.push('refused: ' + entry.name + ': this browser does not let the page read a folder dropped on it ' +
                   'here; choose the folder with "or a folder" instead');
      }
      continue;
    }
    try { loose.push({ file: await fileOf(entry), name: entry.name }); } catch {
      const file = files.find((f) => f.name === entry.name);
      if (file) loose.push({ file, name: entry.name });
      else notes.push('refused: ' + entry.name + ': the browser did not hand it over');
    }
  }
  return { files: [...loose, ...picturesOfFolder(inFolders)], notes };
}

// The pictures chosen, then the pictures of the folder chosen.
$('batchConvert').onclick = () => convertAll([
  ...[...$('batchFiles').files].map((file) => ({ file, name: file.name })),
  ...picturesOfFolder([...$('batchFolder').files].map((file) => ({ file, name: file.webkitRelativePath || file.name }))),
]);
// The batch's fields as the user left them last time, kept in this browser.
keepFields('gridmosa-batch', ['batchKey', 'batchDither', 'batchFit', 'batchFilter', 'batchFrames', 'batchTiles']);

// A picture pasted (from an editor, a screenshot): Load Image's steps.
document.addEventListener('paste', (event) => {
  const file = [...(event.clipboardData ? event.clipboardData.files : [])].find((f) => f.type.startsWith('image/'));
  if (!file) return;
  event.preventDefault();
  open('loadImage', file);
});

$('batch').ondragover = (event) => { event.preventDefault(); $('batch').classList.add('dropping'); };
$('batch').ondragleave = () => $('batch').classList.remove('dropping');
$('batch').ondrop = async (event) => {
  event.preventDefault();
  $('batch').classList.remove('dropping');
  // The drop's data lasts only while its event does: taken before any wait.
  const { files, notes } = await dropped(event.dataTransfer.items, [...event.dataTransfer.files]);
  convertAll(files, notes);
};

request('start');
