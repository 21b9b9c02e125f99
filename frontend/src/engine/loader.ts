// The engine's code is fetched and compiled once per page, and every engine
// instance is made from that one compiled module: the page's own, and those
// of the workers, which are handed it with their first request. Without the
// built WebAssembly module the page runs on the stand-in engine.
import { createModule, wasmUrl } from 'virtual:zarvik-wasm';
import { bindModule, type RawModule } from './binding';
import type { Engine } from './editor';
import { createStandInEngine } from './standIn';

/** The compiled engine, or null where there is none to hand on (the stand-in, a worker that compiles its own). */
export type CompiledEngine = WebAssembly.Module | null;

let compiled: Promise<CompiledEngine> | null = null;
let pending: Promise<Engine> | null = null;

declare global {
  // A page-level hold on the engine start (the page tests use it to look at
  // the loading screen); absent in normal runs.
  var __KV_ENGINE_GATE__: PromiseLike<unknown> | undefined;
}

async function compile(url: string): Promise<WebAssembly.Module> {
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch {
    // Served without the WebAssembly type, or no streaming compiler here.
    return WebAssembly.compile(await (await fetch(url)).arrayBuffer());
  }
}

/** The engine's code, compiled on first use; null on the stand-in engine. */
export function compiledEngine(): Promise<CompiledEngine> {
  compiled ??= createModule && wasmUrl ? compile(wasmUrl) : Promise.resolve(null);
  return compiled;
}

/**
 * Caps how far engine memories of this realm may grow: emscripten grows its
 * heap through `Memory.grow`, and an engine refused that fails the
 * allocation and aborts, which the caller sees as a thrown RuntimeError.
 * Only for a worker's own realm, which holds nothing but its engine (and
 * for tests, which undo it with the function answered).
 */
export function capEngineMemory(bytes: number): () => void {
  const proto = WebAssembly.Memory.prototype;
  const grow = proto.grow;
  proto.grow = function capped(this: WebAssembly.Memory, pages: number): number {
    if (this.buffer.byteLength + pages * 65536 > bytes) throw new RangeError('The engine may not grow its memory further.');
    return grow.call(this, pages);
  };
  return () => {
    proto.grow = grow;
  };
}

type Imports = WebAssembly.Imports;
type Receive = (instance: WebAssembly.Instance, module: WebAssembly.Module) => void;

/**
 * A new engine instance. From a compiled module it is only instantiated;
 * without one emscripten fetches and compiles the file itself.
 */
export async function instantiateEngine(code: CompiledEngine): Promise<Engine> {
  if (!createModule || !wasmUrl) return createStandInEngine();
  const url = wasmUrl;
  let failed: (reason: unknown) => void = () => {};
  const instantiation = new Promise<never>((_, reject) => { failed = reject; });
  // In a module worker emscripten cannot tell where it runs: name the file.
  const options: Record<string, unknown> = { locateFile: () => url };
  if (code) {
    options.instantiateWasm = (imports: Imports, receive: Receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code), failed);
      return {};
    };
  }
  const module = (await Promise.race([createModule(options), instantiation])) as RawModule;
  module.start?.();
  return bindModule(module);
}

/** The page's own engine: made once, every caller awaits the same promise. */
export function initEngine(): Promise<Engine> {
  pending ??= (async () => {
    if (globalThis.__KV_ENGINE_GATE__) await globalThis.__KV_ENGINE_GATE__;
    return instantiateEngine(await compiledEngine());
  })();
  return pending;
}
