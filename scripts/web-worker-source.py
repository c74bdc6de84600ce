#!/usr/bin/env python3
"""Writes the page's worker as one script the page itself loads:
    web-worker-source.py MODULE.js MODULE.wasm WORKER.js OUT.js
OUT.js sets gridmosaWorkerSource to the worker's whole code (emscripten's
module, the WebAssembly as base64, the page's worker), from which the page
starts its worker as a blob: address. A page opened from disk (file://)
may load its own scripts, but no worker or WebAssembly by address."""
import base64
import json
import sys

module_js, module_wasm, worker_js, out = sys.argv[1:5]
with open(module_js, encoding='utf-8') as f:
    module = f.read()
with open(module_wasm, 'rb') as f:
    wasm = base64.b64encode(f.read()).decode('ascii')
with open(worker_js, encoding='utf-8') as f:
    worker = f.read()
source = '%s\nconst gridmosaWasmBase64 = "%s";\n%s' % (module, wasm, worker)
with open(out, 'w', encoding='utf-8') as f:
    f.write('// Made by scripts/web-worker-source.py from the worker and its WebAssembly.\n')
    f.write('const gridmosaWorkerSource = %s;\n' % json.dumps(source))
