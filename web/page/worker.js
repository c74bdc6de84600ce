// The page's worker: Gridmosa's own code, compiled to WebAssembly, runs here
// so that a large picture never holds up the page. Each request is one of the
// window's commands, or one picture of a batch; each answer carries what the
// commands told the window (caption, status, messages, that the display
// changed) and the form's state. The page asks for the display's pixels that
// are in its view, when it needs them.
//
// The page hands this code over as one piece: emscripten's module, its
// WebAssembly as base64 (gridmosaWasmBase64) and this file (see
// scripts/web-worker-source.py). Nothing is fetched, so the page works opened
// from disk, where a browser refuses a worker or a fetch by address.

let page = null;
let written = { batch: undefined, names: new Set() };
const wasmBinary = Uint8Array.from(atob(gridmosaWasmBase64), (c) => c.charCodeAt(0));
const ready = GridmosaModule({ wasmBinary }).then((module) => {
  page = new module.Page();
  self.module = module;
});

function answer(id, result, transfer = []) {
  const events = page.takeEvents();
  const state = {
    showing: page.showing(), width: page.width(), height: page.height(), swatch: page.swatch(),
    zoomedWidth: page.zoomedWidth(), zoomedHeight: page.zoomedHeight(), frame: page.frame(),
  };
  self.postMessage({ id, events, state, result }, transfer);
}

self.onmessage = async ({ data }) => {
  await ready;
  const { id, op, args } = data;
  try {
    switch (op) {
      case 'start': return answer(id, null);
      case 'loadImage': page.loadImage(args.name, args.file); return answer(id, null);
      case 'loadMap': page.loadMap(args.name, args.file); return answer(id, null);
      case 'save': {
        const saved = page.save();
        return answer(id, saved, saved ? [saved.bytes.buffer] : []);
      }
      case 'pointer': page.pointer(args.x, args.y); return answer(id, null);
      case 'scrolled': page.scrolled(args.x, args.y); return answer(id, null);
      case 'pointerLeft': page.pointerLeft(); return answer(id, null);
      case 'click': page.click(args.x, args.y); return answer(id, null);
      case 'setTransparent': page.setTransparent(); return answer(id, null);
      case 'undo': page.undoSetTransparent(); return answer(id, null);
      case 'showTransparent': page.toggleShowTransparent(); return answer(id, null);
      case 'loadChoices':
        return answer(id, page.setLoadChoices(args.fromPicture, args.fit, args.size, args.dither));
      case 'zoom':
        return answer(id, page.zoomAbout(args.steps, args.scrollX, args.scrollY, args.pointerX, args.pointerY));
      case 'wheelZoom':
        return answer(id, page.zoomByWheel(args.units, args.scrollX, args.scrollY, args.pointerX, args.pointerY));
      case 'fit': page.zoomToFit(args.width, args.height); return answer(id, null);
      case 'render': {
        const rgba = page.render(args.left, args.top, args.width, args.height);
        return answer(id, rgba, [rgba.buffer]);
      }
      case 'chooseColour': page.chooseColour(args.rgb); return answer(id, null);
      case 'viewKeys': return answer(id, self.module.Page.viewKeys());
      case 'frameKey': return answer(id, page.frameKey(args.name, args.control));
      case 'batchError':
        return answer(id, self.module.batchError(args.key, args.dither, args.fit, args.nearest,
                                                 args.frames, args.tiles));
      case 'convert': {
        // The maps a batch has made so far, which a later picture of it may not replace.
        if (args.batch === undefined || args.batch !== written.batch)
          written = { batch: args.batch, names: new Set() };
        const result = self.module.convertPicture(args.name, args.file, args.key, args.dither,
                                                  args.fit, args.nearest, args.frames, args.tiles,
                                                  written.names);
        const maps = result.maps || [];
        for (const map of maps) written.names.add(map.name);
        return answer(id, result, maps.map((map) => map.bytes.buffer));
      }
      default: throw new Error('unknown request ' + op);
    }
  } catch (error) {
    self.postMessage({ id, events: [['error', String(error)]], state: null, result: null });
  }
};
