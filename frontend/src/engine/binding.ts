// Turns the emscripten module's raw `Editor` into the facade's value rules.
// The raw side takes records as JSON text, gives bulk results as JSON text,
// gives optional ids as 2^53-1 and optional small numbers as 16,777,215 for
// "none", and hands out typed views into its heap that die when the heap
// grows; everything leaving here is a copy.
import type { Editor, Engine } from './editor';
import { EDITOR_METHODS, type EditorMethod, methodKinds, neutralResult } from './methods';
import type { ExportPreset } from './records';

export const NONE_ID = 9007199254740991;
export const NONE_SMALL = 16777215;

export interface RawEditor {
  readonly width: number;
  readonly height: number;
  delete(): void;
  [method: string]: unknown;
}

export interface RawModule {
  Editor: new (width: number, height: number) => RawEditor;
  exportPresets(): string;
  hatchPreview(hatchJson: string, width: number, height: number): string;
  core_version(): string;
  start?(): void;
}

function toF64(value: unknown): Float64Array {
  if (value instanceof Float64Array) return new Float64Array(value);
  if (ArrayBuffer.isView(value) || Array.isArray(value)) {
    return Float64Array.from(value as ArrayLike<number>);
  }
  return new Float64Array(0);
}

function toBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) {
    const view = value as ArrayBufferView;
    return new Uint8Array(view.buffer.slice(view.byteOffset, view.byteOffset + view.byteLength));
  }
  if (Array.isArray(value)) return Uint8Array.from(value);
  return new Uint8Array(0);
}

function isNone(value: unknown): boolean {
  return value === undefined || value === null;
}

export function convertArg(kind: string, value: unknown): unknown {
  switch (kind) {
    case 'n': return value === undefined ? Number.NaN : Number(value);
    case 'b': return Boolean(value);
    case 's': return value === undefined || value === null ? '' : String(value);
    case 'o': return isNone(value) ? undefined : String(value);
    case 'i': return toF64(value);
    case 'r': return typeof value === 'string' ? value : JSON.stringify(value ?? {});
    case 'u': return value instanceof Uint8Array ? value : toBytes(value);
    default: return value;
  }
}

export function convertResult(kind: string, value: unknown): unknown {
  switch (kind) {
    case '': return undefined;
    case 'n': return Number(value);
    case 'b': return Boolean(value);
    case 's': return String(value ?? '');
    case 's?': return isNone(value) ? undefined : String(value);
    case 'd?': return isNone(value) || value === NONE_ID ? undefined : Number(value);
    case 'x?': return isNone(value) || value === NONE_SMALL ? undefined : Number(value);
    case 'f': return toF64(value);
    case 'f?': return isNone(value) ? undefined : toF64(value);
    case 'u': return toBytes(value);
    case 'a':
    case 'j': return typeof value === 'string' ? JSON.parse(value) : value;
    case 'j?':
      if (isNone(value) || value === '') return undefined;
      return typeof value === 'string' ? JSON.parse(value) : value;
    default: return value;
  }
}

/** Wraps one raw instance; a call after `free` throws. */
export function bindEditor(raw: RawEditor): Editor {
  let live: RawEditor | null = raw;
  const target = (): RawEditor => {
    if (!live) throw new Error('This editor has been released.');
    return live;
  };
  const facade: Record<string, unknown> = {
    free() {
      if (live) live.delete();
      live = null;
    },
  };
  Object.defineProperty(facade, 'width', { get: () => target().width });
  Object.defineProperty(facade, 'height', { get: () => target().height });
  for (const name of Object.keys(EDITOR_METHODS) as EditorMethod[]) {
    const { args, result } = methodKinds(name);
    facade[name] = (...given: unknown[]) => {
      const self = target();
      const method = self[name];
      // A method the module does not offer yet answers its neutral result.
      if (typeof method !== 'function') return neutralResult(result);
      // embind refuses short calls: every declared argument is passed.
      const passed = Array.from(args, (kind, i) => convertArg(kind, given[i]));
      return convertResult(result, method.apply(self, passed));
    };
  }
  return facade as unknown as Editor;
}

export function bindModule(module: RawModule): Engine {
  return {
    standIn: false,
    createEditor: (w, h) => bindEditor(new module.Editor(w, h)),
    coreVersion: () => module.core_version(),
    exportPresets: () => JSON.parse(module.exportPresets()) as ExportPreset[],
    hatchPreview: (hatch, w, h) => module.hatchPreview(JSON.stringify(hatch), w, h),
  };
}
