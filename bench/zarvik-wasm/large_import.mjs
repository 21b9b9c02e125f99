// One large drawing through the engine module as the page imports it: an
// import worker's engine reads the file and hands over its compact project
// text (bytes), and the page's engine (a second module) reads those bytes
// into its model. Prints one line of key=value pairs: the worker's import and
// hand-off times, its heap, the text's size, the page's load time and heap,
// and the times and heap of what the user then does (select all and a move
// of everything committed, undo, the saved file's text). A module's heap
// never shrinks, so its size after a step is the peak so far.
//   node --no-experimental-fetch bench/zarvik-wasm/large_import.mjs build/wasm/zarvik-wasm svg|dxf|pdf FILE
import { readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const [dir, kind, file] = process.argv.slice(2);
globalThis.__dirname = resolve(dir);
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(resolve(join(dir, 'zarvik_wasm.js'))).href);
const wasmBinary = readFileSync(join(dir, 'zarvik_wasm_bg.wasm'));
const mib = (m) => (m.HEAP8.length / 2 ** 20).toFixed(0);
const out = {};
const timed = (name, fn) => {
  const start = performance.now();
  const value = fn();
  out[name] = `${(performance.now() - start).toFixed(0)}ms`;
  return value;
};
const failed = (ed, what) => {
  const error = ed.takeError();
  if (!error) return;
  console.log(`${what} failed: ${error}`);
  process.exit(1);
};

const worker = await createZarvik({ wasmBinary });
const imported = new worker.Editor(1000, 800);
timed('import', () => {
  if (kind === 'dxf') imported.loadDxf(readFileSync(file, 'utf8'), basename(file));
  else if (kind === 'pdf') imported.loadPdf(new Uint8Array(readFileSync(file)), basename(file));
  else imported.loadSvg(readFileSync(file, 'utf8'), 96, true, basename(file));
});
failed(imported, 'import');
if (imported.importNote()) out.note = JSON.stringify(imported.importNote());
const bytes = timed('handoff', () => new Uint8Array(imported.toJsonCompact()));
failed(imported, 'hand-off');
out.worker_heap = `${mib(worker)}MiB`;
out.text = `${(bytes.length / 2 ** 20).toFixed(1)}MiB`;

const page = await createZarvik({ wasmBinary });
const ed = new page.Editor(1000, 800);
timed('page_load', () => ed.loadJsonBytes(bytes));
failed(ed, 'page load');
out.page_heap = `${mib(page)}MiB`;
const ids = timed('select_all', () => ed.objectsInRect(-1e9, -1e9, 1e9, 1e9, false));
out.objects = ids.length;
timed('move_all', () => {
  for (const id of ids) ed.translateObject(id, 1, 1);
  ed.commit();
});
timed('undo', () => ed.undo());
const saved = timed('saved_text', () => ed.toJsonChunks());
out.saved = `${(saved.reduce((n, c) => n + c.length, 0) / 2 ** 20).toFixed(1)}MiB`;
out.page_heap_after = `${mib(page)}MiB`;
console.log(Object.entries(out).map(([k, v]) => `${k}=${v}`).join(' '));
