// The page's worker: Gridmosa's own code, compiled to WebAssembly, runs here
// so that a large picture never holds up the page. Each request is one of the
// window's commands, or one picture of a batch; each answer carries what the
// commands told the window (caption, status, messages) and, when the display
// changed, its pixels.
importScripts('gridmosa.js');

let page = null;
const ready = GridmosaModule().then((module) => {
  page = new module.Page();
  self.module = module;
});

function answer(id, result, transfer = []) {
  const events = page.takeEvents();
  const state = { width: page.width(), height: page.height(), swatch: page.swatch() };
  let display = null;
  if (events.some(([kind]) => kind === 'display') || result === 'repaint') {
    display = page.display();
    transfer.push(display.buffer);
  }
  self.postMessage({ id, events, state, display, result }, transfer);
}

self.onmessage = async ({ data }) => {
  await ready;
  const { id, op, args } = data;
  try {
    switch (op) {
      case 'start': return answer(id, 'repaint');
      case 'loadImage': page.loadImage(args.name, args.bytes); return answer(id, null);
      case 'loadMap': page.loadMap(args.name, args.bytes); return answer(id, null);
      case 'save': {
        const saved = page.save();
        return answer(id, saved, saved ? [saved.bytes.buffer] : []);
      }
      case 'pointer': page.pointer(args.x, args.y); return answer(id, null);
      case 'click': page.click(args.x, args.y); return answer(id, null);
      case 'setTransparent': page.setTransparent(); return answer(id, 'repaint');
      case 'showTransparent': page.toggleShowTransparent(); return answer(id, 'repaint');
      case 'chooseColour': page.chooseColour(args.rgb); return answer(id, null);
      case 'convert': {
        const result = self.module.convertPicture(args.name, args.bytes, args.key, args.dither,
                                                  args.fitWidth, args.fitHeight, args.nearest);
        return answer(id, result, result.bytes ? [result.bytes.buffer] : []);
      }
      default: throw new Error('unknown request ' + op);
    }
  } catch (error) {
    self.postMessage({ id, events: [['error', String(error)]], state: null, display: null, result: null });
  }
};
