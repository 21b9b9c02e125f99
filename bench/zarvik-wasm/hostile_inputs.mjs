// Hostile files through the engine module under node, one fresh module per
// file (a module's heap only grows, so its size after a call is the peak):
// the import's time, the heap after the import and after the project text
// is taken (what an import hands back), and the answer. Each file runs in a
// child process with a time limit, so a file that never ends is reported as
// such. Run by hand after building the wasm tree:
//   node --no-experimental-fetch bench/zarvik-wasm/hostile_inputs.mjs build/wasm/zarvik-wasm FILE_OR_FOLDER...
// Prints one line per file: name, ms and processor ms of the import, heap MiB after import, after the compact project text,
// and "refused: sentence", "N layer(s)", "aborted" or "over the time limit".
// A project (.kv) is opened instead, and its first renderItems is timed on
// its own, as the page asks for them right after opening it.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { importInto, loaderOf, quietEngine } from './hostile_engine.mjs';
import { spawnSync } from 'node:child_process';

const [dir, ...inputs] = process.argv.slice(2);
const LIMIT_S = Number(process.env.KV_HOSTILE_LIMIT_S ?? 60);

async function open(file) {
  const { mod, state } = await quietEngine(dir);
  const ed = new mod.Editor(100, 100);
  const text = readFileSync(file, 'utf8');
  const start = performance.now();
  let answer;
  try {
    ed.loadJson(text);
    const error = ed.takeError();
    const loaded = performance.now();
    if (error) answer = `refused: ${error}`;
    else {
      ed.renderItems();
      answer = `open ${(loaded - start).toFixed(1)} ms, renderItems ${(performance.now() - loaded).toFixed(0)} ms`;
    }
  } catch (e) {
    answer = `aborted (${String(e)})`;
  }
  console.log(JSON.stringify({ project: true, answer: state.aborted ? 'aborted' : answer, heap: mod.HEAP8.length }));
}

async function one(file) {
  if (file.endsWith('.kv')) return open(file);
  const { mod, state } = await quietEngine(dir);
  const bytes = new Uint8Array(readFileSync(file));
  const ed = new mod.Editor(100, 100);
  const kind = loaderOf(file);
  const start = performance.now();
  const cpuStart = process.cpuUsage();
  let error = null;
  try {
    error = importInto(ed, kind, bytes, basename(file));
  } catch (e) {
    state.aborted = true;
    error = String(e);
  }
  const ms = performance.now() - start;
  const cpu = process.cpuUsage(cpuStart);
  const cpuMs = (cpu.user + cpu.system) / 1000;
  const heapImport = mod.HEAP8.length;
  let layers = 0;
  if (!state.aborted) {
    try {
      // The compact text, as an import worker hands it to the page.
      const text = new TextDecoder().decode(ed.toJsonCompact());
      layers = JSON.parse(text).sheets.reduce((n, s) => n + s.doc.layers.length, 0);
    } catch (e) {
      state.aborted = true;
      error = String(e);
    }
  }
  const heapJson = mod.HEAP8.length;
  const answer = state.aborted ? `aborted (${error})` : error ? `refused: ${error}` : `${layers} layer(s)`;
  console.log(JSON.stringify({ ms, cpuMs, heapImport, heapJson, answer }));
}

if (process.env.KV_HOSTILE_ONE) {
  await one(process.env.KV_HOSTILE_ONE);
} else {
  const files = [];
  for (const input of inputs) {
    if (statSync(input).isDirectory()) {
      for (const name of readdirSync(input).sort()) {
        const path = join(input, name);
        if (statSync(path).isFile() && (loaderOf(path) || path.endsWith('.kv'))) files.push(path);
      }
    } else {
      files.push(input);
    }
  }
  const mib = (n) => (n / 2 ** 20).toFixed(0);
  for (const file of files) {
    const r = spawnSync(process.execPath, ['--no-experimental-fetch', fileURLToPath(import.meta.url), dir], {
      env: { ...process.env, KV_HOSTILE_ONE: file }, timeout: LIMIT_S * 1000, encoding: 'utf8',
      maxBuffer: 1 << 20,
    });
    const line = (r.stdout || '').trim().split('\n').pop();
    let out;
    if (r.error || r.signal) out = `over the time limit (${LIMIT_S} s)`;
    else {
      try {
        const v = JSON.parse(line);
        if (v.project) out = `${v.answer}, heap ${mib(v.heap)} MiB`;
        else out = `${v.ms.toFixed(0)} ms (processor ${v.cpuMs.toFixed(0)} ms), heap ${mib(v.heapImport)} MiB, after toJson ${mib(v.heapJson)} MiB, ${v.answer}`;
      } catch {
        out = `ended without an answer (status ${r.status}) ${(r.stderr || '').split('\n').slice(-3).join(' ')}`;
      }
    }
    console.log(`${basename(file)}: ${out}`);
  }
}
