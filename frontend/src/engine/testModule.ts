// Loads the built engine module under node for the tests that run against
// it (ctest sets KV_ENGINE_MODULE_DIR to the folder holding it).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import type { RawModule } from './binding';

export const engineModuleDir = process.env.KV_ENGINE_MODULE_DIR;

export async function loadModule(folder: string): Promise<RawModule> {
  // The 3.1.6 ES module still reaches for the CommonJS globals under node.
  const g = globalThis as Record<string, unknown>;
  g.__dirname = folder;
  g.require = createRequire(import.meta.url);
  const url = pathToFileURL(join(folder, 'zarvik_wasm.js')).href;
  const { default: create } = await import(/* @vite-ignore */ url);
  // Given the bytes, the module never tries to fetch them.
  return (await create({ wasmBinary: readFileSync(join(folder, 'zarvik_wasm_bg.wasm')) })) as RawModule;
}
