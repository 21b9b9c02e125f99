// Resolves `virtual:zarvik-wasm` to the engine built by emscripten when its
// folder holds the module, else to nulls so the page boots on the stand-in
// engine. The folder comes from KV_WASM_MODULE_DIR (set by CMake).
import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

const VIRTUAL = 'virtual:zarvik-wasm';
const RESOLVED = '\0' + VIRTUAL;

export function wasmModuleDir(): string | null {
  const dir = process.env.KV_WASM_MODULE_DIR;
  if (!dir) return null;
  const js = path.join(dir, 'zarvik_wasm.js');
  const wasm = path.join(dir, 'zarvik_wasm_bg.wasm');
  return fs.existsSync(js) && fs.existsSync(wasm) ? path.resolve(dir) : null;
}

export function zarvikWasm(): Plugin {
  return {
    name: 'kv-zarvik-wasm',
    resolveId(id) {
      return id === VIRTUAL ? RESOLVED : null;
    },
    load(id) {
      if (id !== RESOLVED) return null;
      const dir = wasmModuleDir();
      if (!dir) return 'export const createModule = null;\nexport const wasmUrl = null;\n';
      const js = JSON.stringify(path.join(dir, 'zarvik_wasm.js'));
      const wasm = JSON.stringify(path.join(dir, 'zarvik_wasm_bg.wasm') + '?url');
      return `export { default as createModule } from ${js};\nexport { default as wasmUrl } from ${wasm};\n`;
    },
  };
}
