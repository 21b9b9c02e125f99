// The engine is fetched and instantiated once per page; every caller awaits
// the same promise. Without the built WebAssembly module the page runs on
// the stand-in engine.
import { createModule, wasmUrl } from 'virtual:zarvik-wasm';
import { bindModule, type RawModule } from './binding';
import type { Engine } from './editor';
import { createStandInEngine } from './standIn';

let pending: Promise<Engine> | null = null;

declare global {
  // A page-level hold on the engine start (the page tests use it to look at
  // the loading screen); absent in normal runs.
  var __KV_ENGINE_GATE__: PromiseLike<unknown> | undefined;
}

async function instantiate(): Promise<Engine> {
  if (globalThis.__KV_ENGINE_GATE__) await globalThis.__KV_ENGINE_GATE__;
  if (!createModule || !wasmUrl) return createStandInEngine();
  const url = wasmUrl;
  // In a module worker emscripten cannot tell where it runs: name the file.
  const module = (await createModule({ locateFile: () => url })) as RawModule;
  module.start?.();
  return bindModule(module);
}

export function initEngine(): Promise<Engine> {
  pending ??= instantiate();
  return pending;
}
