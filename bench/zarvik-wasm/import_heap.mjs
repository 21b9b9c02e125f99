// Hostile files at full size in the engine module under node: a PDF of 40
// Flate streams of 200 MB of zeros each and a PostScript loop that keeps
// making 1 MB strings. Each import must end with the module's heap under
// 1.5 GiB, and an editor made before must still answer its project
// unchanged. Too slow for ctest (the small versions are io_pdf and io_eps
// cases); run by hand after building the wasm tree:
//   node --no-experimental-fetch bench/zarvik-wasm/import_heap.mjs build/wasm/zarvik-wasm
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import { deflateSync } from 'node:zlib';

const [dir] = process.argv.slice(2);
globalThis.__dirname = resolve(dir);
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(resolve(join(dir, 'zarvik_wasm.js'))).href);
const mod = await createZarvik({ wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')) });
const utf8 = new TextDecoder('utf-8');
const LIMIT = 1.5 * 2 ** 30;

function pdfOf(objects) {
  const parts = [Buffer.from('%PDF-1.5\n')];
  let size = parts[0].length;
  const offsets = [];
  for (const [n, body] of objects) {
    offsets[n] = size;
    const chunk = typeof body === 'string' ? Buffer.from(`${n} 0 obj\n${body}\nendobj\n`)
      : Buffer.concat([Buffer.from(`${n} 0 obj\n<< /Filter /FlateDecode /Length ${body.length} >>\nstream\n`), body,
        Buffer.from('\nendstream\nendobj\n')]);
    parts.push(chunk);
    size += chunk.length;
  }
  const count = Math.max(...objects.map(([n]) => n)) + 1;
  let xref = `xref\n0 ${count}\n0000000000 65535 f \n`;
  for (let n = 1; n < count; n++) xref += `${String(offsets[n] ?? 0).padStart(10, '0')} 00000 n \n`;
  parts.push(Buffer.from(`${xref}trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${size}\n%%EOF\n`));
  return new Uint8Array(Buffer.concat(parts));
}

const zeros = deflateSync(Buffer.alloc(200e6, 0x20), { level: 9 });
const bombs = Array.from({ length: 40 }, (_, i) => [5 + i, zeros]);
const bombPdf = pdfOf([
  [1, '<< /Type /Catalog /Pages 2 0 R >>'],
  [2, '<< /Type /Pages /Kids [3 0 R] /Count 1 >>'],
  [3, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents [4 0 R ${bombs.map(([n]) => `${n} 0 R`).join(' ')}] >>`],
  [4, deflateSync(Buffer.from('0 0 1 rg 0 0 5 5 re f'))],
  ...bombs,
]);
const stringLoop = new TextEncoder().encode('%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n' +
  '0 0 10 10 rectfill /k 0 def { /k k 1 add def 1000000 string k exch def } loop\n');

const bystander = new mod.Editor(300, 200);
bystander.loadJson(JSON.stringify({ korvantile: 2, active: 0, sheets: [{ name: 'Mine', doc: { width: 300, height: 200,
  next_id: 2, layers: [{ id: 1, name: 'L', objects: [] }] } }] }));
const before = utf8.decode(bystander.toJson());

let failed = false;
for (const [name, run] of [
  ['PDF of 40 x 200 MB of zeros', (ed) => ed.loadPdf(bombPdf, 'zeros.pdf')],
  ['PostScript string loop', (ed) => ed.loadEps(stringLoop, 'loop.eps')],
]) {
  const ed = new mod.Editor(100, 100);
  const start = performance.now();
  run(ed);
  const ms = performance.now() - start;
  const error = ed.takeError();
  const heap = mod.HEAP8.length;
  const objects = JSON.parse(utf8.decode(ed.toJson())).sheets.reduce((n, s) => n + s.doc.layers.length, 0);
  const same = utf8.decode(bystander.toJson()) === before;
  console.log(`${name}: ${ms.toFixed(0)} ms, heap ${(heap / 2 ** 20).toFixed(0)} MiB, ` +
    `${error ? `refused: ${error}` : `${objects} layer(s) kept`}, other editor ${same ? 'unchanged' : 'CHANGED'}`);
  if (heap >= LIMIT || !same) failed = true;
  ed.delete();
}
bystander.delete();
process.exit(failed ? 1 : 0);
