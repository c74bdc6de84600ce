// The page: the form's buttons, the display on a canvas, the status bar and
// messages, and batches of pictures. Every command runs in the worker, in
// Gridmosa's own code; this file only shows what it tells.
'use strict';

const $ = (id) => document.getElementById(id);
const worker = new Worker('worker.js');
const pending = new Map();
let nextId = 1;
let zoom = 1;
let folder = null;  // a folder the browser lets the page write maps into

function request(op, args = {}, transfer = []) {
  const id = nextId++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ id, op, args }, transfer);
  });
}

function show(text) {
  $('messageText').textContent = text;
  if (!$('message').open)
    $('message').showModal();
}

worker.onmessage = ({ data }) => {
  if (data.progress !== undefined) {
    $('StatusBar').textContent = 'Loading: ' + data.progress + ' %';
    document.body.style.cursor = 'progress';
    return;
  }
  document.body.style.cursor = '';
  const { id, events, state, display, result } = data;
  for (const [kind, text] of events) {
    if (kind === 'caption') { $('caption').textContent = text.replace(/^\/work\//, ''); document.title = $('caption').textContent; }
    else if (kind === 'status') $('StatusBar').textContent = text;
    else if (kind === 'message' || kind === 'error') show(text.replaceAll('/work/', ''));
  }
  if (state) {
    $('ImgTransparent').style.background = '#' + state.swatch.toString(16).padStart(6, '0');
    if (display) paint(state.width, state.height, display);
  }
  const resolve = pending.get(id);
  pending.delete(id);
  if (resolve) resolve(result);
};

function paint(width, height, rgba) {
  const canvas = $('ImgPix');
  canvas.width = width;
  canvas.height = height;
  if (width > 0 && height > 0)
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
  applyZoom();
}

function applyZoom() {
  const canvas = $('ImgPix');
  canvas.style.width = canvas.width * zoom + 'px';
  canvas.style.height = canvas.height * zoom + 'px';
}

// The cell under the pointer: the canvas holds one pixel a cell.
function cellAt(event) {
  const box = $('ImgPix').getBoundingClientRect();
  return { x: Math.floor((event.clientX - box.left) / zoom), y: Math.floor((event.clientY - box.top) / zoom) };
}

async function open(op, file) {
  if (!file) return request(op, { name: '', bytes: new Uint8Array() });
  const bytes = new Uint8Array(await file.arrayBuffer());
  return request(op, { name: file.name, bytes }, [bytes.buffer]);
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
  const saved = await request('save');
  if (saved) await keep(saved.name, saved.bytes);
};
$('ButtSetTransparent').onclick = () => request('setTransparent');
$('ShowTransparent').onchange = () => request('showTransparent');
$('zoom').onchange = () => { zoom = Number($('zoom').value); applyZoom(); };
$('ImgTransparent').ondblclick = () => $('colour').click();
$('colour').onchange = () => request('chooseColour', { rgb: parseInt($('colour').value.slice(1), 16) });
$('ImgPix').onmousemove = (event) => request('pointer', cellAt(event));
$('ImgPix').onclick = (event) => request('click', cellAt(event));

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
async function convertAll(files) {
  const fit = /^(\d+)[xX](\d+)$/.exec($('batchFit').value.trim());
  if ($('batchFit').value.trim() && !fit) {
    show('Fit ' + $('batchFit').value + ' is not a size WxH (480x272, say)');
    return;
  }
  const log = [];
  const entries = [];
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const result = await request('convert', {
      name: file.name, bytes, key: $('batchKey').value.trim(), dither: $('batchDither').checked,
      fitWidth: fit ? Number(fit[1]) : 0, fitHeight: fit ? Number(fit[2]) : 0,
      nearest: $('batchFilter').value === 'nearest',
    }, [bytes.buffer]);
    if (result.error) log.push('refused: ' + result.error);
    else { log.push(result.line); entries.push({ name: result.name, bytes: result.bytes }); }
    $('batchLog').textContent = log.join('\n');
  }
  if (entries.length) download('maps.zip', Zip(entries));
}
$('batchConvert').onclick = () => convertAll([...$('batchFiles').files]);
$('batch').ondragover = (event) => { event.preventDefault(); $('batch').classList.add('dropping'); };
$('batch').ondragleave = () => $('batch').classList.remove('dropping');
$('batch').ondrop = (event) => {
  event.preventDefault();
  $('batch').classList.remove('dropping');
  convertAll([...event.dataTransfer.files]);
};

// A zip of stored (uncompressed) files: maps hardly compress, and every unzip reads it.
function Zip(entries) {
  const table = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = table[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const parts = [], central = [];
  let offset = 0;
  for (const { name, bytes } of entries) {
    const nameBytes = new TextEncoder().encode(name);
    const sum = crc(bytes);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034B50, true); local.setUint16(4, 20, true); local.setUint16(6, 0x0800, true);
    local.setUint32(14, sum, true); local.setUint32(18, bytes.length, true); local.setUint32(22, bytes.length, true);
    local.setUint16(26, nameBytes.length, true);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014B50, true); entry.setUint16(4, 20, true); entry.setUint16(6, 20, true);
    entry.setUint16(8, 0x0800, true); entry.setUint32(16, sum, true); entry.setUint32(20, bytes.length, true);
    entry.setUint32(24, bytes.length, true); entry.setUint16(28, nameBytes.length, true);
    entry.setUint32(42, offset, true);
    parts.push(local, nameBytes, bytes);
    central.push(entry, nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const size = central.reduce((total, part) => total + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054B50, true); end.setUint16(8, entries.length, true); end.setUint16(10, entries.length, true);
  end.setUint32(12, size, true); end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end]);
}

request('start');
