/// <reference types="vite/client" />

declare module 'virtual:zarvik-wasm' {
  /** The emscripten factory of the engine module, or null when it is not built. */
  export const createModule: ((options: Record<string, unknown>) => Promise<unknown>) | null;
  /** The hashed URL of `zarvik_wasm_bg.wasm`, or null. */
  export const wasmUrl: string | null;
}
