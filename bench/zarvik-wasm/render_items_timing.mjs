// renderItems across the engine boundary at 2,000 mixed objects, as the
// page's facade does it: the call (a UTF-8 view out of the module), then a
// TextDecoder decode and JSON.parse per piece (for comparison also as one
// text, which costs more: a string past about 128 KB is a slow allocation
// for the JavaScript engine). Warm is the same document frame after
// frame; cold alternates two documents whose objects all differ, so no kept
// item text can be reused. "Simple" is the same mix without line fills and
// the image. Run by hand after building the wasm tree:
//   node --no-experimental-fetch build/wasm/zarvik-editor/render_items_node_timing.js /tmp/mixed.kv
//   node --no-experimental-fetch bench/zarvik-wasm/render_items_timing.mjs build/wasm/zarvik-wasm /tmp/mixed.kv
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const [dir, project] = process.argv.slice(2);
// The 3.1.6 ES module still reaches for the CommonJS globals under node.
globalThis.__dirname = resolve(dir);
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(resolve(join(dir, 'zarvik_wasm.js'))).href);
const mod = await createZarvik({ wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')) });

const utf8 = new TextDecoder('utf-8');
// As frontend/src/engine/binding.ts reads a bulk array: piece by piece, split
// at "]\n[". A module built before bulk answers became views answers text.
function itemsOf(answer) {
  if (typeof answer === 'string') return JSON.parse(answer);
  let out;
  let from = 0;
  for (let at = answer.indexOf(10); ; at = answer.indexOf(10, at + 1)) {
    const last = at < 0;
    if (!last && (answer[at - 1] !== 93 || answer[at + 1] !== 91)) continue;
    const part = JSON.parse(utf8.decode(answer.subarray(from, last ? answer.length : at)));
    if (!out) out = part; else for (const item of part) out.push(item);
    if (last) return out;
    from = at + 1;
  }
}
const asText = (answer) => (typeof answer === 'string' ? answer : utf8.decode(answer));

const RUNS = 30;
const best = (runs, before, f) => {
  let min = Infinity;
  for (let i = 0; i < runs; i++) {
    before(i);
    const t = performance.now();
    f();
    min = Math.min(min, performance.now() - t);
  }
  return min;
};

function variants(text, simple) {
  const doc = JSON.parse(text);
  const shifted = JSON.parse(text);
  for (const [i, sheet] of doc.sheets.entries()) {
    for (const [j, layer] of sheet.doc.layers.entries()) {
      for (const [k, o] of layer.objects.entries()) {
        if (simple) o.hatch = o.image = null;
        const s = shifted.sheets[i].doc.layers[j].objects[k];
        if (simple) s.hatch = s.image = null;
        s.transform[4] += 0.5;
      }
    }
  }
  return [JSON.stringify(doc), JSON.stringify(shifted)];
}

function time(label, [a, b]) {
  const ed = new mod.Editor(1152, 1152);
  ed.loadJson(a);
  let raw;
  let text = '';
  let items = [];
  const same = () => {};
  const call = best(RUNS, same, () => { raw = ed.renderItems(); });
  const joined = new TextEncoder().encode(asText(ed.renderItems()).replaceAll(']\n[', ','));
  const one = best(RUNS, same, () => { items = JSON.parse(utf8.decode(joined)); });
  const pieces = best(RUNS, () => { raw = ed.renderItems(); }, () => { items = itemsOf(raw); });
  text = asText(ed.renderItems());
  const warm = best(RUNS, same, () => { items = itemsOf(ed.renderItems()); });
  const cold = best(RUNS, (i) => ed.loadJson(i % 2 ? a : b), () => { items = itemsOf(ed.renderItems()); });
  console.log(`${label}: ${items.length} items, ${text.length} characters`);
  console.log(`  call ${call.toFixed(2)} ms; reading: in pieces ${pieces.toFixed(2)} ms, as one text ${one.toFixed(2)} ms`);
  console.log(`  together: warm ${warm.toFixed(2)} ms, cold ${cold.toFixed(2)} ms (best of ${RUNS})`);
  ed.delete();
}

const text = readFileSync(project, 'utf8');
time('mixed', variants(text, false));
time('simple (no line fills, no image)', variants(text, true));
