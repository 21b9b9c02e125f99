// The render items of a project, as the page's engine hands them, for the
// floor of window_frames.sh's drag: written into the probe's input.
//   node --no-experimental-fetch items.mjs WASM_DIR PROJECT.kv INPUT.json
// adds "items" to the JSON object in INPUT.json.
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const [dir, project, inputFile] = process.argv.slice(2);
// The 3.1.6 ES module still reaches for the CommonJS globals under node.
globalThis.__dirname = resolve(dir);
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(resolve(join(dir, 'zarvik_wasm.js'))).href);
const mod = await createZarvik({ wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')) });
const text = readFileSync(project, 'utf8');
const doc = JSON.parse(text).sheets[0].doc;
const ed = new mod.Editor(doc.width, doc.height);
ed.loadJson(text);
// A bulk answer is pieces of one array split at "]\n[", as the page reads it.
const answer = ed.renderItems();
const whole = typeof answer === 'string' ? answer : new TextDecoder().decode(answer);
const items = JSON.parse(`[${whole.split(']\n[').map((p) => p.replace(/^\[/, '').replace(/\]$/, '')).filter(Boolean).join(',')}]`);
const input = JSON.parse(readFileSync(inputFile, 'utf8'));
input.items = items;
writeFileSync(inputFile, JSON.stringify(input));
console.log(`${items.length} items`);
