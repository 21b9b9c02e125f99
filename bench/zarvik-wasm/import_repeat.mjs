// One file imported again and again into one engine module under node: the
// module's heap after every import, so a leak shows as a heap that keeps
// growing (a module's heap never shrinks, but memory freed by one import is
// reused by the next). Run by hand after building the wasm tree:
//   node --no-experimental-fetch bench/zarvik-wasm/import_repeat.mjs build/wasm/zarvik-wasm FILE [TIMES]
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { importInto, loaderOf, quietEngine } from './hostile_engine.mjs';

const [dir, file, times = '100'] = process.argv.slice(2);
const { mod, state } = await quietEngine(dir);
const bytes = new Uint8Array(readFileSync(file));
const kind = loaderOf(file);
const mib = (n) => (n / 2 ** 20).toFixed(0);
const heaps = [];
const start = mod.HEAP8.length;
for (let i = 1; i <= Number(times); i++) {
  const ed = new mod.Editor(100, 100);
  try {
    importInto(ed, kind, bytes, basename(file));
    ed.delete();
  } catch (e) {
    console.log(`import ${i}: aborted (${e})`);
    break;
  }
  heaps.push(mod.HEAP8.length);
}
const at = (i) => (heaps[i - 1] === undefined ? '-' : mib(heaps[i - 1]));
console.log(`${basename(file)}: heap ${mib(start)} MiB before, ${at(1)} after 1 import, ${at(10)} after 10, ` +
  `${at(heaps.length)} after ${heaps.length}${state.aborted ? ', then the module aborted' : ''}`);
