// A scripted stand-in for the shell's bridge, for tests. It is one
// self-contained function so the page tests can hand its source to the
// browser as an init script: it installs `__KV_IPC__` and a `__KV_FAKE__`
// handle (call log, answers, held subscriptions, event delivery) on the
// given global object.

export interface FakeIpcConfig {
  /** Answers by command name; a missing command answers null. */
  answers?: Record<string, unknown>;
  /** Rejections (the value itself) by command name. */
  failures?: Record<string, unknown>;
  /** Hold every "plugin:event|listen" answer until releaseListens(). */
  holdListens?: boolean;
  /** Commands whose answers wait until `settle` resolves or rejects them, in any order. */
  hold?: string[];
  /**
   * Commands passed on to the real dispatcher through the page's
   * `__KV_NATIVE__(cmd, argsJson)` binding (the page tests' native route).
   */
  native?: string[];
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
  releaseListens(): void;
  /** The held calls not yet settled, oldest first, with their arguments. */
  pending(): { id: number; cmd: string; args?: Record<string, unknown> }[];
  /** Resolves (ok) or rejects a held call by id; false when there is none. */
  settle(id: number, ok: boolean, value: unknown): boolean;
  emit(event: string, payload: unknown): number;
  listeners(event: string): number;
}

export function installFakeIpc(target: Record<string, unknown>, config: FakeIpcConfig = {}): FakeIpcHandle {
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
  const nativeCmds = new Set(config.native ?? []);
  const waiting = new Map<number, { cmd: string; args?: Record<string, unknown>; settle: (ok: boolean, v: unknown) => void }>();
  let nextHeld = 1;
  let nextCallback = 1;
  let nextEvent = 1;

  const answer = (cmd: string, value: unknown, args?: Record<string, unknown>) => {
    log.push({ type: 'answer', cmd, value, args });
    return value;
  };

  const ipc = {
    invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
      log.push({ type: 'call', cmd, args: JSON.parse(JSON.stringify(args ?? null)) });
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
        return route(cmd, JSON.stringify(args ?? {})).then((r) => (r.ok ? answer(cmd, r.value) : Promise.reject(r.value)));
      }
      if (holdCmds.has(cmd)) {
        return new Promise((resolve, reject) => {
          waiting.set(nextHeld++, { cmd, args, settle: (ok, v) => (ok ? resolve(answer(cmd, v)) : reject(v)) });
        });
      }
      const value = cmd in answers ? answers[cmd] : null;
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
