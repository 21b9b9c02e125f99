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

// emscripten's factory names its own file in a fallback `new URL(...)`
// (unused: the loader passes locateFile), which the bundler would emit as a
// second engine asset under the factory's name. Pointing it at the same file
// as the page's import leaves one asset, `zarvik_wasm_bg-<hash>.wasm`.
const FALLBACK_URL = /new URL\((["'])zarvik_wasm\.wasm\1,\s*import\.meta\.url\)/g;

function pointFallbackAtEngine(code: string): string {
  return code.replace(FALLBACK_URL, 'new URL("zarvik_wasm_bg.wasm",import.meta.url)');
}

export function zarvikWasm(): Plugin {
  return {
    name: 'kv-zarvik-wasm',
    enforce: 'pre',
    resolveId(id) {
      return id === VIRTUAL ? RESOLVED : null;
    },
    transform(code, id) {
      const dir = wasmModuleDir();
      if (!dir || path.resolve(id.split('?')[0]) !== path.join(dir, 'zarvik_wasm.js')) return null;
      return { code: pointFallbackAtEngine(code), map: null };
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
