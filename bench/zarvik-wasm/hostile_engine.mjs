// What the hostile-import benchmarks share: a fresh engine module that keeps
// quiet and tells when it aborted, and the loader a file goes through.
import { readFileSync } from 'node:fs';
import { basename, extname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

export async function quietEngine(dir) {
  globalThis.__dirname = resolve(dir);
  globalThis.require = createRequire(import.meta.url);
  const { default: createZarvik } = await import(pathToFileURL(resolve(join(dir, 'zarvik_wasm.js'))).href);
  const state = { aborted: false };
  const mod = await createZarvik({
    wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')),
    onAbort: () => { state.aborted = true; },
    printErr: () => {},
  });
  return { mod, state };
}

// The kind follows the extension, or a name starting pdf-, eps- or ai-.
export function loaderOf(file) {
  const name = basename(file).toLowerCase();
  const ext = extname(name).slice(1);
  if (ext === 'dxf') return 'dxf';
  if (ext === 'pdf' || name.startsWith('pdf-')) return 'pdf';
  if (ext === 'ai' || name.startsWith('ai-')) return 'ai';
  if (ext === 'eps' || name.startsWith('eps-')) return 'eps';
  if (ext === 'svg') return 'svg';
  return null;
}

// Imports the file's bytes into the editor; answers its error, if any.
export function importInto(ed, kind, bytes, name) {
  if (kind === 'dxf') ed.loadDxf(new TextDecoder().decode(bytes), name);
  else if (kind === 'svg') ed.loadSvg(new TextDecoder().decode(bytes), 96, true, name);
  else if (kind === 'pdf') ed.loadPdf(bytes, name);
  else if (kind === 'ai') ed.loadAi(bytes, name);
  else ed.loadEps(bytes, name);
  return ed.takeError();
}
