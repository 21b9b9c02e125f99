// renderItems across the engine boundary at 2,000 mixed objects: the call
// (text out of the module) and JSON.parse, as the page's facade does them.
// Run by hand after building the wasm tree:
//   node --no-experimental-fetch build/wasm/zarvik-core/render_items_node_timing.js /tmp/mixed.kv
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
const ed = new mod.Editor(1152, 1152);
ed.loadJson(readFileSync(project, 'utf8'));

const best = (runs, f) => {
  let min = Infinity;
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    f();
    min = Math.min(min, performance.now() - t);
  }
  return min;
};
let text = '';
let items = [];
const call = best(30, () => { text = ed.renderItems(); });
const parse = best(30, () => { items = JSON.parse(text); });
const both = best(30, () => { items = JSON.parse(ed.renderItems()); });
console.log(`${items.length} items, ${text.length} characters`);
console.log(`renderItems() ${call.toFixed(2)} ms, JSON.parse ${parse.toFixed(2)} ms, together ${both.toFixed(2)} ms (best of 30)`);
ed.delete();
