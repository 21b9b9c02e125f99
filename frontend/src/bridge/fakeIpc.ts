// A scripted stand-in for the shell's bridge, for tests. It is one
// self-contained function so the page tests can hand its source to the
// browser as an init script: it installs `__KV_IPC__` and a `__KV_FAKE__`
// handle (call log, answers, held subscriptions, event delivery) on the
// given global object. Like the shell's bridge it carries bytes as
// Uint8Array: a list of numbers where bytes belong is refused, so a caller
// that still builds one fails its test.

export interface FakeIpcConfig {
  /** Answers by command name; a missing command answers null. */
  answers?: Record<string, unknown>;
  /** Rejections (the value itself) by command name. */
  failures?: Record<string, unknown>;
  /** Hold every "plugin:event|listen" answer until releaseListens(). */
  holdListens?: boolean;
  /** Answers (`answers`) and rejections (`failures`) chosen by the text of one argument (`key`). */
  byArg?: Record<string, FakeByArg>;
  /** Commands whose answers wait until `settle` resolves or rejects them, in any order. */
  hold?: string[];
  /**
   * Answers by command and arguments: the first row whose `args` fields all
   * equal the call's answers (or, with `fail`, rejects); no match falls back
   * to `answers`.
   */
  answersBy?: Record<string, { args: Record<string, unknown>; value: unknown; fail?: boolean }[]>;
  /**
   * Commands passed on to the real dispatcher through the page's
   * `__KV_NATIVE__(cmd, argsJson)` binding (the page tests' native route).
   * The route's runner takes bytes as lists of numbers in the JSON text and
   * answers bytes as such a list; both become Uint8Array on this side.
   */
  native?: string[];
}

export interface FakeByArg {
  key: string;
  answers?: Record<string, unknown>;
  failures?: Record<string, unknown>;
}

export interface FakeLogEntry {
  type: 'call' | 'answer';
  cmd: string;
  args?: Record<string, unknown>;
  value?: unknown;
}

export interface FakeIpcHandle {
  log: FakeLogEntry[];
  calls(cmd?: string): FakeLogEntry[];
  setAnswer(cmd: string, value: unknown): void;
  setFailure(cmd: string, value: unknown): void;
  /** One answer (ok) or rejection by an argument's text, for a command set up with `byArg`. */
  setByArg(cmd: string, key: string, argText: string, ok: boolean, value: unknown): void;
  releaseListens(): void;
  /** The held calls not yet settled, oldest first, with their arguments. */
  pending(): { id: number; cmd: string; args?: Record<string, unknown> }[];
  /** Resolves (ok) or rejects a held call by id; false when there is none. */
  settle(id: number, ok: boolean, value: unknown): boolean;
  emit(event: string, payload: unknown): number;
  listeners(event: string): number;
}

/**
 * `pack` turns a scripted toolpath record into the packed answer that
 * `plot_preview` gives when asked for it (the page tests pass packToolpath).
 */
export function installFakeIpc(target: Record<string, unknown>, config: FakeIpcConfig = {},
  pack?: (toolpath: never) => Uint8Array): FakeIpcHandle {
  const answers: Record<string, unknown> = {
    app_version: '1.2.9', read_recovery: null, take_pending_open_files: [], ...(config.answers ?? {}),
  };
  const failures: Record<string, unknown> = { ...(config.failures ?? {}) };
  const log: FakeLogEntry[] = [];
  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners = new Map<number, { event: string; handler: number }>();
  const held: (() => void)[] = [];
  let holding = config.holdListens === true;
  const holdCmds = new Set(config.hold ?? []);
  const byArg: Record<string, { key: string; answers: Record<string, unknown>; failures: Record<string, unknown> }> = {};
  for (const [cmd, b] of Object.entries(config.byArg ?? {})) {
    byArg[cmd] = { key: b.key, answers: { ...(b.answers ?? {}) }, failures: { ...(b.failures ?? {}) } };
  }
  const nativeCmds = new Set(config.native ?? []);
  const waiting = new Map<number, { cmd: string; args?: Record<string, unknown>; settle: (ok: boolean, v: unknown) => void }>();
  let nextHeld = 1;
  let nextCallback = 1;
  let nextEvent = 1;

  const answer = (cmd: string, value: unknown, args?: Record<string, unknown>) => {
    log.push({ type: 'answer', cmd, value, args });
    return value;
  };

  // The byte arguments of the commands: top-level `bytes` and `png`, and the favicon set's icons.
  const byteList = (a: Record<string, unknown> | undefined): string | null => {
    for (const key of ['bytes', 'png']) if (Array.isArray(a?.[key])) return key;
    const icons = a?.icons;
    if (Array.isArray(icons) && icons.some((i) => Array.isArray((i as { bytes?: unknown })?.bytes))) return 'icons';
    return null;
  };
  const numberLists = (_key: string, v: unknown) => (v instanceof Uint8Array ? Array.from(v) : v);
  // Blobs read out before the arguments become JSON text: text for a text type, else bytes.
  const readBlobs = async (v: unknown): Promise<unknown> => {
    if (v instanceof Blob) return v.type.startsWith('text/') ? v.text() : new Uint8Array(await v.arrayBuffer());
    if (Array.isArray(v)) return Promise.all(v.map(readBlobs));
    if (v && typeof v === 'object' && !ArrayBuffer.isView(v)) {
      const out: Record<string, unknown> = {};
      for (const [k, e] of Object.entries(v)) out[k] = await readBlobs(e);
      return out;
    }
    return v;
  };
  const packed = (cmd: string, args: Record<string, unknown> | undefined, value: unknown) =>
    (cmd === 'plot_preview' && args?.packed === true && pack && value && typeof value === 'object' &&
      !ArrayBuffer.isView(value) ? pack(value as never) : value);

  const holdsBlob = (v: unknown): boolean => v instanceof Blob || (Array.isArray(v) ? v.some(holdsBlob)
    : !!v && typeof v === 'object' && !ArrayBuffer.isView(v) && Object.values(v).some(holdsBlob));
  const ipc = {
    invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
      // A call carrying Blobs is seen (and logged) as the native side sees it: their text or bytes.
      if (holdsBlob(args)) return readBlobs(args).then((read) => ipc.invoke(cmd, read as Record<string, unknown>));
      log.push({ type: 'call', cmd, args: structuredClone(args ?? null) });
      const listed = byteList(args);
      if (listed) return Promise.reject(`${cmd}: \`${listed}\` holds a list of numbers; bytes cross as Uint8Array`);
      if (cmd in failures) return Promise.reject(failures[cmd]);
      if (cmd === 'plugin:event|listen') {
        const eventId = nextEvent++;
        const confirm = () => {
          listeners.set(eventId, { event: String(args.event), handler: Number(args.handler) });
          return answer(cmd, eventId, { event: args.event });
        };
        if (!holding) return Promise.resolve().then(confirm);
        return new Promise((resolve) => held.push(() => resolve(confirm())));
      }
      if (cmd === 'plugin:event|unlisten') {
        listeners.delete(Number(args.eventId));
        return Promise.resolve().then(() => answer(cmd, null));
      }
      if (nativeCmds.has(cmd)) {
        const route = target.__KV_NATIVE__ as (c: string, json: string) => Promise<{ ok: boolean; value: unknown }>;
        return readBlobs(args ?? {}).then((plain) => route(cmd, JSON.stringify(plain, numberLists))).then((r) => {
          if (!r.ok) return Promise.reject(r.value);
          const { bytes } = r as { bytes?: boolean };
          return answer(cmd, bytes ? Uint8Array.from(r.value as number[]) : r.value);
        });
      }
      const chosen = byArg[cmd];
      if (chosen) {
        const text = String((args ?? {})[chosen.key]);
        if (Object.hasOwn(chosen.failures, text)) return Promise.resolve().then(() => Promise.reject(chosen.failures[text]));
        if (Object.hasOwn(chosen.answers, text)) return Promise.resolve().then(() => answer(cmd, packed(cmd, args, chosen.answers[text]), args));
      }
      if (holdCmds.has(cmd)) {
        return new Promise((resolve, reject) => {
          waiting.set(nextHeld++, { cmd, args, settle: (ok, v) => (ok ? resolve(answer(cmd, packed(cmd, args, v))) : reject(v)) });
        });
      }
      const row = (config.answersBy?.[cmd] ?? []).find((r) =>
        Object.entries(r.args).every(([k, v]) => JSON.stringify(args?.[k]) === JSON.stringify(v)));
      if (row?.fail) return Promise.reject(row.value);
      const value = packed(cmd, args, row ? row.value : cmd in answers ? answers[cmd] : null);
      return Promise.resolve().then(() => answer(cmd, value));
    },
    transformCallback(callback: (message: unknown) => void): number {
      const id = nextCallback++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterListener(_event: string, eventId: number): void {
      const entry = listeners.get(eventId);
      if (entry) callbacks.delete(entry.handler);
    },
  };

  const handle: FakeIpcHandle = {
    log,
    calls: (cmd) => log.filter((e) => e.type === 'call' && (cmd === undefined || e.cmd === cmd)),
    setAnswer: (cmd, value) => { answers[cmd] = value; },
    setFailure: (cmd, value) => { failures[cmd] = value; },
    setByArg: (cmd, key, argText, ok, value) => {
      const b = (byArg[cmd] ??= { key, answers: {}, failures: {} });
      b.key = key;
      delete b.answers[argText];
      delete b.failures[argText];
      (ok ? b.answers : b.failures)[argText] = value;
    },
    releaseListens: () => {
      holding = false;
      held.splice(0).forEach((release) => release());
    },
    pending: () => [...waiting].map(([id, w]) => ({ id, cmd: w.cmd, args: w.args })),
    settle: (id, ok, value) => {
      const w = waiting.get(id);
      if (!w) return false;
      waiting.delete(id);
      w.settle(ok, value);
      return true;
    },
    emit: (event, payload) => {
      let delivered = 0;
      for (const [id, entry] of listeners) {
        const callback = callbacks.get(entry.handler);
        if (entry.event === event && callback) {
          callback({ event, id, payload });
          delivered++;
        }
      }
      return delivered;
    },
    listeners: (event) => [...listeners.values()].filter((e) => e.event === event).length,
  };
  target.__KV_IPC__ = ipc;
  target.__KV_FAKE__ = handle;
  return handle;
}
