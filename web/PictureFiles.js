// The files the page chose, as the module's code reads them: emscripten's
// WORKERFS, which reads a File where the browser keeps it, so that a picture
// costs no more than a window of it, and data its decoder never asks for
// nothing. Its reading is replaced, once the file systems exist:
// - it reads a window of up to WindowBytes at a time: each read is a round
//   trip to the browser of about 2 ms, whatever its size, and the decoders
//   ask for 256 KiB at a time;
// - a file the browser can no longer read (removed or changed since it was
//   chosen) is a read error (EIO), as a failing disk is on the desktop, where
//   WORKERFS would throw the browser's exception through the module's code;
// - the window is copied into the module's memory byte for byte: WORKERFS
//   copies into an Int8Array view, which browsers do value by value.
(Module.preRun = Module.preRun || []).push(() => {
  const WindowBytes = 16 << 20;
  const reader = new FileReaderSync();
  const readPiece = (blob) => {
    try {
      return new Uint8Array(reader.readAsArrayBuffer(blob));
    } catch (error) {
      throw new FS.ErrnoError(29 /* EIO */);
    }
  };
  // Mounts file at folder/name: '', or the browser's reason it cannot read
  // the file at all, checked first because a file removed since it was
  // chosen shows as empty.
  Module.mountChosenFile = (folder, name, file) => {
    try {
      reader.readAsArrayBuffer(file.size ? file.slice(0, 1) : file);
    } catch (error) {
      return String(error.message).replace(/^Failed to execute .*?: /, '');
    }
    FS.mount(WORKERFS, { blobs: [{ name, data: file }] }, folder);
    return '';
  };
  WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
    const node = stream.node;
    if (position >= node.size)
      return 0;
    const wanted = Math.min(length, node.size - position);
    let window = node.window;
    if (!window || position < window.start || position + wanted > window.start + window.bytes.length) {
      const end = Math.min(node.size, position + Math.max(length, WindowBytes));
      window = node.window = { start: position, bytes: readPiece(node.contents.slice(position, end)) };
    }
    const from = position - window.start;
    const count = Math.max(0, Math.min(wanted, window.bytes.length - from));
    new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.length).set(window.bytes.subarray(from, from + count), offset);
    return count;
  };
});
