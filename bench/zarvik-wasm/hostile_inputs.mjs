// Hostile files through the engine module under node, as the page and its
// import worker use it, one fresh pair of modules per file (a module's heap
// only grows, so its size after a call is the peak). The worker's module
// imports the file into an editor that keeps no history and writes the
// compact project text in its pieces; the page's module reads them, hands
// over its first render items in parts and its layer tree (what the canvas
// and the Objects panel ask for first), each read into script values as the
// facade reads them. Each file runs in a child process with a time limit,
// so a file that never ends is reported as such. Run by hand after building
// the wasm tree:
//   node --no-experimental-fetch bench/zarvik-wasm/hostile_inputs.mjs build/wasm/zarvik-wasm FILE_OR_FOLDER...
// Prints one line per file: name, ms and processor ms of the import, the
// worker's heap MiB after the import and after the project text, the
// answer ("refused: sentence", "N layer(s)", "aborted" or "over the time
// limit"), and for a drawing that came in, the processor time of the whole
// path to the page (import, text, load, items, tree) with the page's heap.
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

const NEWLINE = 10;
// A bulk array answer read as the facade reads it: one or more JSON arrays
// with "\n" between them, as one list.
function listOf(bytes) {
  const utf8 = new TextDecoder();
  const out = [];
  let from = 0;
  for (let at = bytes.indexOf(NEWLINE); ; at = bytes.indexOf(NEWLINE, at + 1)) {
    const last = at < 0;
    if (!last && (bytes[at - 1] !== 93 || bytes[at + 1] !== 91)) continue;
    for (const v of JSON.parse(utf8.decode(bytes.subarray(from, last ? bytes.length : at)))) out.push(v);
    if (last) return out;
    from = at + 1;
  }
}

const processorMs = (since) => {
  const u = process.cpuUsage(since);
  return (u.user + u.system) / 1000;
};

// The page's part: the worker's pieces read in slices, the first items in
// parts of 1,024 and the layer tree. Answers processor ms by stage, the
// layer count and the page's heap.
async function toPage(pieces) {
  const { mod, state } = await quietEngine(dir);
  const ed = new mod.Editor(100, 100);
  let at = process.cpuUsage();
  const stage = () => {
    const ms = processorMs(at);
    at = process.cpuUsage();
    return ms;
  };
  ed.beginLoadBytes(pieces);
  while (!ed.continueLoad(1 << 18)) { /* slices, as the page reads them */ }
  const error = ed.takeError();
  if (error || state.aborted) return { error: error || 'aborted' };
  const load = stage();
  // Each part is its head (the order, the ids removed, whether it is the
  // last) and the items.
  while (!listOf(new Uint8Array(ed.renderItemsDeltaPart(1024)))[0].done) { /* the next part */ }
  const items = stage();
  const layers = listOf(new Uint8Array(ed.layerTree())).length;
  const tree = stage();
  return { load, items, tree, layers, heap: mod.HEAP8.length };
}

async function one(file) {
  if (file.endsWith('.kv')) return open(file);
  const { mod, state } = await quietEngine(dir);
  const bytes = new Uint8Array(readFileSync(file));
  const ed = new mod.Editor(100, 100);
  // As the import worker's: the page's engine keeps the history.
  ed.keepNoHistory();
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
  let pieces = null;
  let handoff = 0;
  if (!state.aborted && !error) {
    const at = process.cpuUsage();
    try {
      // The compact text, as an import worker hands it to the page.
      pieces = ed.toJsonCompactChunks();
    } catch (e) {
      state.aborted = true;
      error = String(e);
    }
    handoff = processorMs(at);
  }
  const heapJson = mod.HEAP8.length;
  let page = null;
  if (pieces) {
    ed.delete();
    page = await toPage(pieces);
    if (page.error) error = `the page's engine: ${page.error}`;
  }
  const answer = state.aborted ? `aborted (${error})` : error ? `refused: ${error}` : `${page.layers} layer(s)`;
  console.log(JSON.stringify({ ms, cpuMs, heapImport, heapJson, answer, handoff, page }));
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
        else {
          out = `${v.ms.toFixed(0)} ms (processor ${v.cpuMs.toFixed(0)} ms), heap ${mib(v.heapImport)} MiB, after the text ${mib(v.heapJson)} MiB, ${v.answer}`;
          const p = v.page;
          if (p && !p.error) {
            const whole = v.cpuMs + v.handoff + p.load + p.items + p.tree;
            const parts = [v.cpuMs, v.handoff, p.load, p.items, p.tree].map((n) => n.toFixed(0)).join(' + ');
            out += `; to the page ${whole.toFixed(0)} ms processor (import, text, load, items, tree: ${parts}), page heap ${mib(p.heap)} MiB`;
          }
        }
      } catch {
        out = `ended without an answer (status ${r.status}) ${(r.stderr || '').split('\n').slice(-3).join(' ')}`;
      }
    }
    console.log(`${basename(file)}: ${out}`);
  }
}
