// One import in the engine module under node, as the page opens a file:
// a new editor, loadSvg (96 dpi, the artboard fitted) or loadDxf on the
// file's text. Prints "ms heap_MiB": the call's time and the
// module's heap afterwards (it never shrinks, so it is the call's peak
// plus the module's start). Run by import_sidebyside.sh, or by hand:
//   node --no-experimental-fetch bench/zarvik-wasm/import_engine.mjs build/wasm/zarvik-wasm svg FILE
import { readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const [dir, kind, file] = process.argv.slice(2);
// The 3.1.6 ES module still reaches for the CommonJS globals under node.
globalThis.__dirname = resolve(dir);
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(resolve(join(dir, 'zarvik_wasm.js'))).href);
const mod = await createZarvik({ wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')) });

const text = readFileSync(file, 'utf8');
const ed = new mod.Editor(1000, 800);
const start = performance.now();
if (kind === 'dxf') ed.loadDxf(text, basename(file));
else ed.loadSvg(text, 96, true, basename(file));
const ms = performance.now() - start;
const error = ed.takeError();
if (error) {
  console.error(`refused: ${error}`);
  process.exit(1);
}
console.log(`${ms.toFixed(1)} ${(mod.HEAP8.length / 2 ** 20).toFixed(0)}`);
