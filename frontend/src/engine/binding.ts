// Turns the emscripten module's raw `Editor` and `ModelSlicer` into the
// facade's value rules. The raw side takes records as JSON text, gives
// records as JSON text and bulk results (large JSON, document text) as a
// byte view of UTF-8 over its heap (arrays in pieces), gives optional ids
// as 2^53-1 and optional small numbers as 16,777,215 for "none", and may
// hand out typed views into its heap that die when the heap grows:
// everything leaving here is a copy. A raw call that fails does not throw
// (a throw from inside the engine would skip its clean-up); it leaves its
// failure for `takeError`, and the facade throws that: the message string,
// or an Error for a record it could not read.
import type { Editor, Engine, KeptText, ModelSlicer } from './editor';
import { EDITOR_METHODS, QUERY_METHODS, SLICER_METHODS, splitKinds } from './methods';
import type { ExportPreset } from './records';

export const NONE_ID = 9007199254740991;
export const NONE_SMALL = 16777215;

/**
 * What every call answers once the engine has aborted (it fails that way on
 * an allocation it cannot have): a module that aborted is never called again.
 */
export const ENGINE_STOPPED =
  'The drawing engine ran out of memory and stopped. Each tab keeps its text from just before: save your tabs, then restart the editor.';

/** Whether the engine module's instances still answer; shared by all of them. */
export class EngineHealth {
  private failure: string | undefined;
  private readonly listeners = new Set<(sentence: string) => void>();

  get stopped(): string | undefined { return this.failure; }

  stop(): void {
    if (this.failure) return;
    this.failure = ENGINE_STOPPED;
    for (const listener of this.listeners) listener(ENGINE_STOPPED);
  }

  onStop(listener: (sentence: string) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

/** An abort or a trap: the module's memory and state are past trusting. */
const isEngineFailure = (thrown: unknown) =>
  typeof WebAssembly !== 'undefined' && thrown instanceof WebAssembly.RuntimeError;

/** Bulk answers larger than this are let go in the engine once copied out. */
const BULK_KEPT = 1 << 20;

/** A raw instance: embind's class with `delete` and, on the real module, `takeError`. */
export interface RawInstance {
  delete(): void;
  takeError?(): unknown;
  /** Lets the last bulk answer go (the module keeps it until its next one otherwise). */
  releaseBulk?(): void;
  [method: string]: unknown;
}

export interface RawEditor extends RawInstance {
  readonly width: number;
  readonly height: number;
}

export interface RawModule {
  Editor: new (width: number, height: number) => RawEditor;
  ModelSlicer: new () => RawInstance;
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

const TEXT_KINDS = new Set(['s', 's?', 'a', 'j', 'j?']);
const utf8 = new TextDecoder('utf-8');
const NEWLINE = 10;
const OPEN = 91;
const CLOSE = 93;

/**
 * A bulk array's bytes: one or more JSON arrays with "\n" between them
 * ("]\n[" cannot occur in JSON text outside a string), read piece by piece
 * so that no string made on the way is large.
 */
function arrayOf(bytes: Uint8Array): unknown[] {
  if (bytes.length === 0) return [];
  let out: unknown[] | undefined;
  let from = 0;
  for (let at = bytes.indexOf(NEWLINE); ; at = bytes.indexOf(NEWLINE, at + 1)) {
    const last = at < 0;
    if (!last && (bytes[at - 1] !== CLOSE || bytes[at + 1] !== OPEN)) continue;
    const part = JSON.parse(utf8.decode(bytes.subarray(from, last ? bytes.length : at))) as unknown[];
    if (!out) out = part;
    else for (const item of part) out.push(item);
    if (last) return out;
    from = at + 1;
  }
}

/**
 * A bulk answer's bytes as text, or as the array they hold. The view lives
 * in the engine's heap only until its next call or heap growth, so it is
 * read (decode copies) before any other call, takeError included.
 */
function fromHeap(kind: string, value: unknown): unknown {
  if (!TEXT_KINDS.has(kind) || !ArrayBuffer.isView(value)) return value;
  const bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  return kind === 'a' ? arrayOf(bytes) : utf8.decode(bytes);
}

function isNone(value: unknown): boolean {
  return value === undefined || value === null;
}

export function convertArg(kind: string, value: unknown): unknown {
  switch (kind) {
    // A number left out (or null) is "no value": NaN, which every method guards against.
    case 'n': return isNone(value) ? Number.NaN : Number(value);
    case 'b': return Boolean(value);
    case 's': return value === undefined || value === null ? '' : String(value);
    case 'o': return isNone(value) ? undefined : String(value);
    case 'i': return toF64(value);
    // Always serialised: a string given for a record is a record that cannot be read.
    case 'r': return JSON.stringify(value ?? {});
    case 'u': return value instanceof Uint8Array ? value : toBytes(value);
    case 'c': return Array.isArray(value) ? value : [value instanceof Uint8Array ? value : toBytes(value)];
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
    case 'c': return Array.isArray(value) ? value : [];
    case 'a':
    case 'j': return typeof value === 'string' ? JSON.parse(value) : value;
    case 'j?':
      if (isNone(value) || value === '') return undefined;
      return typeof value === 'string' ? JSON.parse(value) : value;
    default: return value;
  }
}

const TEXT_TYPE = 'text/plain;charset=utf-8';

/**
 * The project text a call handed in or out, as the parts of its UTF-8 text.
 * They are kept as they are: what the engine answered is a copy of its own,
 * and the texts and byte lists handed to it are not changed afterwards.
 */
function projectTextOf(name: string, given: unknown[], answer: unknown): BlobPart[] | undefined {
  switch (name) {
    case 'loadJson': return [String(given[0] ?? '')];
    case 'loadJsonBytes':
    case 'beginLoadBytes': {
      const bytes = given[0];
      if (bytes instanceof Uint8Array) return [bytes as BlobPart];
      return Array.isArray(bytes) ? bytes as BlobPart[] : undefined;
    }
    case 'toJsonCompact': return answer instanceof Uint8Array ? [answer as BlobPart] : undefined;
    case 'toJsonChunks':
    case 'toJsonCompactChunks': return Array.isArray(answer) ? answer as BlobPart[] : undefined;
    case 'toJson': return typeof answer === 'string' ? [answer] : undefined;
    default: return undefined;
  }
}

/** Text kept for a tab: its Blob is made once, when asked for (most never are). */
function keptText(parts: BlobPart[], changes: number): KeptText {
  let doc: Blob | undefined;
  return {
    get doc() {
      doc ??= new Blob(parts, { type: TEXT_TYPE });
      return doc;
    },
    changes,
  };
}

/**
 * Wraps one raw instance by a method table; a call after `free` throws, and
 * so does a method the module does not offer (a module built apart from
 * this front end). Once any instance of the module aborted, every call
 * throws ENGINE_STOPPED without reaching it; each editor keeps the project
 * text it was last given or gave (`lastText`; a reading of it in slices
 * counts once read to its end), so its tab can still be saved.
 */
function bindInstance(raw: RawInstance, table: Record<string, string>,
  facade: Record<string, unknown>, health: EngineHealth): () => RawInstance {
  let live: RawInstance | null = raw;
  const target = (): RawInstance => {
    if (!live) throw new Error('This engine instance has been released.');
    return live;
  };
  facade.free = () => {
    // A module that stopped is not called again, not even to let go.
    if (live && !health.stopped) live.delete();
    live = null;
  };
  let changes = 0;
  let kept: KeptText | undefined;
  // The reading of the text under way, its slices kept as they come: read to
  // its end it is the text the editor last gave.
  let reading: { number: number; parts: BlobPart[]; changes: number } | null = null;
  Object.defineProperty(facade, 'changeCount', { get: () => changes });
  facade.lastText = () => kept;
  for (const [name, kinds] of Object.entries(table)) {
    const { args, result } = splitKinds(kinds);
    const edits = !QUERY_METHODS.has(name);
    facade[name] = (...given: unknown[]) => {
      const self = target();
      if (health.stopped) throw health.stopped;
      if (edits) changes += 1;
      const method = self[name];
      if (typeof method !== 'function') throw new Error(`The engine module has no method ${name}.`);
      // embind refuses short calls: every declared argument is passed.
      const passed = Array.from(args, (kind, i) => convertArg(kind, given[i]));
      let raw: unknown;
      let answer: unknown;
      let failure: unknown;
      try {
        raw = method.apply(self, passed);
        answer = fromHeap(result, raw);
        failure = self.takeError?.();
      } catch (thrown) {
        if (!isEngineFailure(thrown)) throw thrown;
        health.stop();
        throw health.stopped;
      }
      if (failure !== undefined) throw failure;
      const out = convertResult(result, answer);
      if (ArrayBuffer.isView(raw) && raw.byteLength > BULK_KEPT) self.releaseBulk?.();
      if (name === 'reset') {
        kept = undefined;
        reading = null;
      }
      const text = projectTextOf(name, given, out);
      if (text) kept = keptText(text, changes);
      if (name === 'openTextSlices') reading = { number: Number(out), parts: [], changes };
      if (name === 'textSlice' && reading && given[0] === reading.number) {
        const slice = out as Uint8Array;
        if (slice.length) {
          reading.parts.push(new Blob([slice as BlobPart]));
        } else {
          kept = keptText(reading.parts, reading.changes);
          reading = null;
        }
      }
      return out;
    };
  }
  return target;
}

export function bindEditor(raw: RawEditor, health = new EngineHealth()): Editor {
  const facade: Record<string, unknown> = {};
  const target = bindInstance(raw, EDITOR_METHODS, facade, health) as () => RawEditor;
  Object.defineProperty(facade, 'width', { get: () => target().width });
  Object.defineProperty(facade, 'height', { get: () => target().height });
  return facade as unknown as Editor;
}

export function bindSlicer(raw: RawInstance, health = new EngineHealth()): ModelSlicer {
  const facade: Record<string, unknown> = {};
  bindInstance(raw, SLICER_METHODS, facade, health);
  return facade as unknown as ModelSlicer;
}

const healthOf = new WeakMap<Engine, EngineHealth>();

/** For page tests: the engine acts as one that aborted, without its memory running out. */
export function stopEngineForTests(engine: Engine): void {
  healthOf.get(engine)?.stop();
}

export function bindModule(module: RawModule): Engine {
  const health = new EngineHealth();
  const engine: Engine = {
    standIn: false,
    stopped: () => health.stopped,
    onStop: (listener) => health.onStop(listener),
    createEditor: (w, h) => bindEditor(new module.Editor(w, h), health),
    createModelSlicer: () => bindSlicer(new module.ModelSlicer(), health),
    coreVersion: () => module.core_version(),
    exportPresets: () => JSON.parse(module.exportPresets()) as ExportPreset[],
    hatchPreview: (hatch, w, h) => module.hatchPreview(JSON.stringify(hatch), w, h),
  };
  healthOf.set(engine, health);
  return engine;
}
